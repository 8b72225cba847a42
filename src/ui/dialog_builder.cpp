/*
 * Turns an XML layout into a control tree and records each problem on the builder as a "file:line:
 * text" entry. Create and CreateFromString reset the builder's diagnostics, problem count and
 * include count, then give the text to a LayoutReader at depth 0. The reader parses the text with
 * pugixml, sends <Window>, <Font> and <Default> settings to the manager, and builds each element
 * through the control factory or the callback. Each <Include> starts a new reader one level deeper
 * that shares the builder's counters, so the limits below apply across the whole build.
 */
#include "ui/dialog_builder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "plat/debug_log.h"
#include "plat/file_util.h"
#include "ui/attributes.h"
#include "ui/container.h"
#include "ui/control.h"
#include "ui/control_factory.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace ui {

namespace {

// Size cap passed to ReadWholeFile for every layout file read, including includes: 4 MiB.
constexpr size_t kMaxLayoutBytes = 4u << 20;
// An include is refused when its reader would go deeper than this; the top document is depth 0.
constexpr int kMaxIncludeDepth = 8;
// Upper bound of one <Include count="...">. Count 0 is allowed and builds nothing.
constexpr int kMaxIncludeCount = 1000;
// Includes built by one Create in all (counts multiply through nested includes).
constexpr int kMaxIncludesPerBuild = 5000;
// Counts element nesting within one document. Each included document starts again at 0, because
// its reader begins its own count.
constexpr int kMaxNesting = 256;

// A resource id is first mapped through the resource manager, and the name is used as given when
// there is no mapping. Backslashes become slashes, and only a leading '/' counts as absolute;
// otherwise the resource path is prefixed, so "skin\main.xml" becomes the resource path followed
// by "skin/main.xml".
std::string ResolveLayoutPath(std::string_view file) {
  std::string mapped = CResourceManager::GetInstance()->GetXmlPath(file);
  std::string name = mapped.empty() ? std::string(file) : mapped;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!name.empty() && name.front() == '/') return name;
  return CPaintManagerUI::GetResourcePath() + name;
}

}  // namespace

// Reads one layout document into controls. One reader per document; includes get their own.
class LayoutReader {
 public:
  // depth_ is the include depth of this document. The builder reference carries the diagnostics
  // and the include count that all readers of one build share.
  LayoutReader(CDialogBuilder& builder, IDialogBuilderCallback* callback,
               CPaintManagerUI* manager, int depth)
      : builder_(builder), callback_(callback), manager_(manager), depth_(depth) {}

  // A parse error, a document with no element, or a parent that cannot hold children ends the
  // build with nullptr after one report. A <Window> root applies its settings and then builds its
  // children; any other root becomes the single top control.
  CControlUI* Build(std::string_view xml, const std::string& source, CControlUI* parent) {
    source_ = source;
    // text_ only views the caller's buffer, so that buffer must stay alive while Build runs,
    // because Report reads it to find line numbers.
    text_ = xml;
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default,
                                                    pugi::encoding_utf8);
    if (!result) {
      Report(result.offset, "XML error: %s", result.description());
      return nullptr;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
      Report(0, "no root element");
      return nullptr;
    }
    // dynamic_cast also yields null for a null parent, which is the no-parent case; the check
    // below rejects only a non-null parent that is not a container.
    CContainerUI* container = dynamic_cast<CContainerUI*>(parent);
    if (parent && !container) {
      Report(0, "the parent control cannot hold children");
      return nullptr;
    }
    if (EqualsNoCase(root.name(), "Window")) {
      ReadWindow(root);
      // With no parent, ReadChildren keeps the first control as the root and reports any further
      // ones.
      return ReadChildren(root, container, 0);
    }
    return ReadElement(root, container, 0);
  }

 private:
  int LineOf(ptrdiff_t offset) const {
    if (offset < 0) return 0;
    size_t end = std::min(static_cast<size_t>(offset), text_.size());
    return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + end, '\n'));
  }

  // The format attribute counts the implicit this as argument 1, so the format string is argument
  // 3. vsnprintf cuts messages longer than 511 characters. Each report adds one line to the
  // builder's diagnostics, raises its problem count and writes to the debug log.
  void Report(ptrdiff_t offset, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    std::string line = source_ + ":" + std::to_string(LineOf(offset)) + ": " + message;
    builder_.diagnostics_ += line + "\n";
    ++builder_.problems_;
    plat::DebugLog("ui layout: %s\n", line.c_str());
  }

  // Every attribute is parsed even without a manager, so bad values are still reported. Reports
  // use the element's offset, so they point at the <Window> tag rather than at the attribute.
  void ReadWindow(pugi::xml_node window) {
    for (pugi::xml_attribute attr : window.attributes()) {
      std::string_view name = attr.name();
      std::string_view value = attr.value();
      bool ok = true;
      if (EqualsNoCase(name, "size") || EqualsNoCase(name, "mininfo") ||
          EqualsNoCase(name, "maxinfo") || EqualsNoCase(name, "roundcorner")) {
        std::optional<Size> size = ParseSize(value);
        ok = size.has_value();
        if (ok && manager_) {
          if (EqualsNoCase(name, "size")) manager_->SetInitSize(*size);
          else if (EqualsNoCase(name, "mininfo")) manager_->SetMinInfo(*size);
          else if (EqualsNoCase(name, "maxinfo")) manager_->SetMaxInfo(*size);
          else manager_->SetRoundCorner(*size);
        }
      } else if (EqualsNoCase(name, "caption") || EqualsNoCase(name, "sizebox")) {
        std::optional<Rect> rc = ParseRect(value);
        ok = rc.has_value();
        if (ok && manager_ && EqualsNoCase(name, "caption")) manager_->SetCaptionRect(*rc);
      } else if (EqualsNoCase(name, "defaultfontcolor") || EqualsNoCase(name, "disabledfontcolor")) {
        std::optional<Color> c = ParseColor(value);
        ok = c.has_value();
        if (ok && manager_) {
          if (EqualsNoCase(name, "defaultfontcolor")) manager_->SetDefaultFontColor(*c);
          else manager_->SetDefaultDisabledColor(*c);
        }
      } else {
        Report(window.offset_debug(), "unknown attribute '%s' on <Window>", attr.name());
        // Skips the bad-value check, so an unknown attribute is reported only once.
        continue;
      }
      if (!ok) {
        Report(window.offset_debug(), "bad value '%s' for '%s' on <Window>", attr.value(),
               attr.name());
      }
    }
  }

  // Unset or rejected values keep their defaults: face "Sans", 12 px, no id. The font is
  // registered by id only when the id is 0 or more. Separately, it becomes the manager's default
  // font when default is true, so one element can do either or both.
  void ReadFont(pugi::xml_node node) {
    int id = -1;
    std::string face = "Sans";
    int size = 12;
    bool bold = false, underline = false, italic = false, isDefault = false;
    for (pugi::xml_attribute attr : node.attributes()) {
      std::string_view name = attr.name();
      std::string_view value = attr.value();
      bool ok = true;
      if (EqualsNoCase(name, "id")) {
        std::optional<int> v = ParseInt(value);
        ok = v.has_value();
        if (ok) id = *v;
      } else if (EqualsNoCase(name, "name")) {
        face = std::string(value);
      } else if (EqualsNoCase(name, "size")) {
        std::optional<int> v = ParseInt(value);
        // Sizes must be 1..499; a value such as 0 or 500 is reported and the previous size is
        // kept.
        ok = v.has_value() && *v > 0 && *v < 500;
        if (ok) size = *v;
      } else if (EqualsNoCase(name, "bold") || EqualsNoCase(name, "underline") ||
                 EqualsNoCase(name, "italic") || EqualsNoCase(name, "default") ||
                 EqualsNoCase(name, "shared")) {
        std::optional<bool> v = ParseBool(value);
        ok = v.has_value();
        if (ok) {
          if (EqualsNoCase(name, "bold")) bold = *v;
          else if (EqualsNoCase(name, "underline")) underline = *v;
          else if (EqualsNoCase(name, "italic")) italic = *v;
          else if (EqualsNoCase(name, "default")) isDefault = *v;
        }
      } else {
        Report(node.offset_debug(), "unknown attribute '%s' on <Font>", attr.name());
        continue;
      }
      if (!ok) {
        Report(node.offset_debug(), "bad value '%s' for '%s' on <Font>", attr.value(), attr.name());
      }
    }
    if (!manager_) return;
    if (id >= 0) manager_->AddFont(id, face, size, bold, underline, italic);
    if (isDefault) manager_->SetDefaultFont(face, size, bold, underline, italic);
  }

  void ReadDefault(pugi::xml_node node) {
    pugi::xml_attribute name = node.attribute("name");
    pugi::xml_attribute value = node.attribute("value");
    // Unknown attributes are reported but do not stop the element; only a missing 'name' or
    // 'value' does.
    for (pugi::xml_attribute attr : node.attributes()) {
      if (!EqualsNoCase(attr.name(), "name") && !EqualsNoCase(attr.name(), "value") &&
          !EqualsNoCase(attr.name(), "shared")) {
        Report(node.offset_debug(), "unknown attribute '%s' on <Default>", attr.name());
      }
    }
    if (!name || !value) {
      Report(node.offset_debug(), "<Default> needs 'name' and 'value'");
      return;
    }
    // The visitor does nothing; the call only checks that the value parses as an attribute list,
    // so a malformed list never reaches the manager, where ReadElement would later apply it.
    bool wellFormed = ForEachAttribute(value.value(), [](std::string_view, std::string_view) {});
    if (!wellFormed) {
      Report(node.offset_debug(), "malformed attribute list in <Default name='%s'>", name.value());
      return;
    }
    if (manager_) manager_->AddDefaultAttributeList(name.value(), value.value());
  }

  CControlUI* ReadInclude(pugi::xml_node node, CContainerUI* parent) {
    std::string source;
    int count = 1;
    // A bad count stops the whole include, while an unknown attribute is only reported. Count 0
    // builds nothing and returns nullptr without a report.
    for (pugi::xml_attribute attr : node.attributes()) {
      if (EqualsNoCase(attr.name(), "source")) {
        source = attr.value();
      } else if (EqualsNoCase(attr.name(), "count")) {
        std::optional<int> v = ParseInt(attr.value());
        if (!v || *v < 0 || *v > kMaxIncludeCount) {
          Report(node.offset_debug(), "bad value '%s' for 'count' on <Include>", attr.value());
          return nullptr;
        }
        count = *v;
      } else {
        Report(node.offset_debug(), "unknown attribute '%s' on <Include>", attr.name());
      }
    }
    if (source.empty()) {
      Report(node.offset_debug(), "<Include> without 'source'");
      return nullptr;
    }
    // Checked before the file is read, so an include cycle stops at depth 8 instead of recursing
    // further.
    if (depth_ + 1 > kMaxIncludeDepth) {
      Report(node.offset_debug(), "includes nested too deeply at '%s'", source.c_str());
      return nullptr;
    }
    std::string path = ResolveLayoutPath(source);
    // The file is read once, and the same text is reused for every copy.
    std::optional<std::string> text = plat::ReadWholeFile(path, kMaxLayoutBytes);
    if (!text) {
      Report(node.offset_debug(), "cannot read included file '%s'", source.c_str());
      return nullptr;
    }
    CControlUI* first = nullptr;
    for (int i = 0; i < count; ++i) {
      // The counter lives on the builder, so copies made inside nested includes count as well. For
      // example, ten includes with count 1000 would stop at the 5000th copy.
      if (++builder_.includes_ > kMaxIncludesPerBuild) {
        Report(node.offset_debug(), "too many included files; '%s' skipped", source.c_str());
        break;
      }
      // Each copy gets its own reader, so reports from it name the included file and its line
      // numbers.
      LayoutReader reader(builder_, callback_, manager_, depth_ + 1);
      CControlUI* built = reader.BuildInto(*text, source, parent);
      // A copy that fails yields nullptr and is not chosen; the result is the first copy that was
      // built.
      if (!first) first = built;
    }
    return first;
  }

 public:
  // Builds a document whose controls are added to `parent` (may be null: one root returned).
  CControlUI* BuildInto(std::string_view xml, const std::string& source, CContainerUI* parent) {
    // parent is already a container here, so Build's dynamic_cast succeeds for any non-null
    // parent.
    return Build(xml, source, parent);
  }

 private:
  CControlUI* CreateControl(std::string_view className) {
    // The factory is asked first, so the callback only ever creates class names the factory does
    // not know.
    CControlUI* control = CControlFactory::GetInstance()->CreateControl(className);
    if (!control && callback_) control = callback_->CreateControl(className);
    return control;
  }

  // Reads the children of `node` into `parent`; returns the first control made (or, without a
  // parent, the single root).
  CControlUI* ReadChildren(pugi::xml_node node, CContainerUI* parent, int nesting) {
    CControlUI* first = nullptr;
    for (pugi::xml_node child : node.children()) {
      // Text, comments and other non-element nodes are skipped.
      if (child.type() != pugi::node_element) continue;
      std::string_view tag = child.name();
      // <Font> and <Default> are handled at any level, not only directly under <Window>, and they
      // create no control.
      if (EqualsNoCase(tag, "Font")) {
        ReadFont(child);
        continue;
      }
      if (EqualsNoCase(tag, "Default")) {
        ReadDefault(child);
        continue;
      }
      // If the first element failed, first is still null, so the next element can still become the
      // root.
      if (!parent && first) {
        Report(child.offset_debug(), "second root control <%s> ignored", child.name());
        continue;
      }
      CControlUI* made = EqualsNoCase(tag, "Include") ? ReadInclude(child, parent)
                                                       : ReadElement(child, parent, nesting);
      if (!first) first = made;
    }
    return first;
  }

  // Works in a fixed order: create the control, apply the manager's defaults for the tag, then the
  // element's own attributes so they override the defaults, then build the children, and finally
  // add the control to its parent. Children are therefore complete before the control enters its
  // parent.
  CControlUI* ReadElement(pugi::xml_node node, CContainerUI* parent, int nesting) {
    // nesting counts levels within this document; ReadChildren passes nesting + 1 for each deeper
    // level.
    if (nesting > kMaxNesting) {
      Report(node.offset_debug(), "controls nested too deeply");
      return nullptr;
    }
    std::string_view tag = node.name();
    CControlUI* control = CreateControl(tag);
    if (!control) {
      Report(node.offset_debug(), "unknown element <%s>", node.name());
      return nullptr;
    }
    if (manager_) {
      std::string defaults = manager_->GetDefaultAttributeList(tag);
      // Defaults only come from a manager; without one, an element gets just its own attributes.
      if (!defaults.empty() && !control->ApplyAttributeList(defaults)) {
        Report(node.offset_debug(), "default attributes of <%s> hold an unknown attribute",
               node.name());
      }
    }
    for (pugi::xml_attribute attr : node.attributes()) {
      // A rejected attribute is reported, but the control is still kept.
      if (!control->SetAttribute(attr.name(), attr.value())) {
        Report(node.offset_debug(), "unknown attribute or bad value '%s=\"%s\"' on <%s>",
               attr.name(), attr.value(), node.name());
      }
    }
    bool hasChildren = false;
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_element) {
        hasChildren = true;
        break;
      }
    }
    // Child elements of a control that is not a container are reported once and are not built at
    // all.
    if (hasChildren) {
      if (auto* container = dynamic_cast<CContainerUI*>(control)) {
        ReadChildren(node, container, nesting + 1);
      } else {
        Report(node.offset_debug(), "<%s> cannot hold child controls", node.name());
      }
    }
    // A control the parent refuses is deleted here and nullptr is returned, so the caller never
    // receives it.
    if (parent && !parent->Add(control)) {
      Report(node.offset_debug(), "<%s> could not be added to its parent", node.name());
      delete control;
      return nullptr;
    }
    return control;
  }

  CDialogBuilder& builder_;
  IDialogBuilderCallback* callback_;
  CPaintManagerUI* manager_;
  int depth_;
  std::string source_;
  std::string_view text_;
};

CControlUI* CDialogBuilder::Create(std::string_view file, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  diagnostics_.clear();
  problems_ = 0;
  includes_ = 0;
  std::string path = ResolveLayoutPath(file);
  std::optional<std::string> text = plat::ReadWholeFile(path, kMaxLayoutBytes);
  if (!text) {
    std::string line = std::string(file) + ":0: cannot read layout file " + path;
    diagnostics_ = line + "\n";
    problems_ = 1;
    plat::DebugLog("ui layout: %s\n", line.c_str());
    return nullptr;
  }
  LayoutReader reader(*this, callback, manager, 0);
  // Diagnostics name the document by the file name as given, not by the resolved path.
  return reader.Build(*text, std::string(file), parent);
}

// Works like Create, but the text is used as it is, with no path resolution and no file read.
CControlUI* CDialogBuilder::CreateFromString(std::string_view xml, IDialogBuilderCallback* callback,
                                             CPaintManagerUI* manager, CControlUI* parent,
                                             std::string_view sourceName) {
  diagnostics_.clear();
  problems_ = 0;
  includes_ = 0;
  LayoutReader reader(*this, callback, manager, 0);
  return reader.Build(xml, std::string(sourceName), parent);
}

}  // namespace ui
