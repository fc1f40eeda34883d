/*
 * Builds the bundle's two Turtle documents as strings: a short manifest that points to the
 * description, and the description itself. Plugin() streams the prefixes, the plug-in's own
 * statements, the fixed ports, the control ports and then the groups and the editor, through small
 * writers that each emit one fragment. The port writers add no separators, so the caller puts the
 * commas between ports and the full stop after the last. Control symbols are settled before any
 * control port is written, because a control's input and output port share one.
 */
#include "lv2/Lv2Turtle.h"

#include <cctype>
#include <set>
#include <sstream>

#include "ProductVersion.h"
#include "lv2/Lv2Identity.h"

namespace {
// Both documents start with the whole set, used or not. A term from another vocabulary needs its
// prefix here, or a Turtle parser rejects the file.
const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

std::string Uri(const char* uri) { return std::string("<") + uri + ">"; }

// Escapes only the quote and the backslash. The text has to be a single line, since a Turtle
// string in plain double quotes cannot hold a raw line break.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Used both where a port refers to its group and where the group is described, so the two always
// match.
std::string GroupUri(const std::string& group) { return std::string("<") + Lv2Identity::kPluginUri + "#group_" + Lv2Turtle::SymbolFor(group) + ">"; }

void WriteAudioPort(std::ostream& out, std::uint32_t index, bool input, const char* symbol, const char* name) {
  out << "    [\n        a lv2:AudioPort, " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
      << "        lv2:index " << index << " ;\n        lv2:symbol \"" << symbol << "\" ;\n        lv2:name \"" << name
      << "\" ;\n    ]";
}

void WriteMidiPort(std::ostream& out, std::uint32_t index, bool input) {
  out << "    [\n        a atom:AtomPort, " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
      << "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol \"" << (input ? "midi_in" : "midi_out") << "\" ;\n"
      << "        lv2:name \"" << (input ? "MIDI In" : "MIDI Out") << "\" ;\n";
  // Only the output states a size: the host provides the buffer, and this is the one the plug-in
  // fills.
  if (!input) out << "        rsz:minimumSize " << Lv2PortLayout::kMidiOutBytes << " ;\n";
  out << "    ]";
}

// The range, kind and names of one control, the same on its input and its output port.
void WriteControlValues(std::ostream& out, const SeamParameterInfo& info, bool input) {
  // An output's value comes from the plug-in, so a default would mean nothing there.
  if (input) out << "        lv2:default " << info.defaultPlain << " ;\n";
  out << "        lv2:minimum " << info.minimum << " ;\n        lv2:maximum " << info.maximum << " ;\n";
  switch (info.kind) {
    case SeamParamKind::kSwitch:
      out << "        lv2:portProperty lv2:toggled ;\n";
      break;
    case SeamParamKind::kList:
      out << "        lv2:portProperty lv2:integer, lv2:enumeration ;\n";
      break;
    // Spacers never get here, as the layout gives them no port; every other kind is a plain
    // integer.
    default:
      out << "        lv2:portProperty lv2:integer ;\n";
      break;
  }
  if (info.kind == SeamParamKind::kList) {
    out << "        lv2:scalePoint";
    // Names count up from the minimum: with minimum 1, the third name stands for 3. A list needs
    // at least one name, because a Turtle predicate must have an object.
    for (std::size_t i = 0; i < info.valueNames.size(); ++i)
      out << (i ? " ,\n            " : " ") << "[ rdfs:label " << Quoted(info.valueNames[i]) << " ; rdf:value "
          << info.minimum + static_cast<int>(i) << " ]";
    out << " ;\n";
  }
  // The host puts the value in place of %d, so a unit "ms" shows 20 as "20 ms".
  if (!info.unit.empty())
    out << "        units:unit [ a units:Unit ; rdfs:label " << Quoted(info.unit) << " ; units:symbol " << Quoted(info.unit)
        << " ; units:render " << Quoted("%d " + info.unit) << " ] ;\n";
  if (!info.group.empty()) out << "        pg:group " << GroupUri(info.group) << " ;\n";
}

void WriteControlPort(std::ostream& out, std::uint32_t index, const SeamParameterInfo& info, const std::string& symbol,
                      bool input) {
  // The suffix keeps a control's two ports apart: midi_channel takes the value,
  // midi_channel_current reports it.
  out << "    [\n        a lv2:ControlPort, " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol \"" << symbol << (input ? "" : "_current") << "\" ;\n"
      << "        lv2:name " << Quoted(input ? info.name : info.name + " (current)") << " ;\n";
  WriteControlValues(out, info, input);
  out << "    ]";
}
}  // namespace

// A run of other characters becomes one underscore, with none left at either end: "Low / High
// (dB)" gives "low_high_db".
std::string Lv2Turtle::SymbolFor(const std::string& name) {
  std::string symbol;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) symbol += static_cast<char>(std::tolower(u));
    else if (!symbol.empty() && symbol.back() != '_') symbol += '_';
  }
  while (!symbol.empty() && symbol.back() == '_') symbol.pop_back();
  // An LV2 symbol may not be empty or start with a digit, so "2nd Pedal" becomes "p_2nd_pedal".
  if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol[0]))) symbol = "p_" + symbol;
  return symbol;
}

std::string Lv2Turtle::Manifest() {
  std::ostringstream out;
  out << kPrefixes;
  // Hosts read the manifest first and follow seeAlso for the rest, so it holds only what is needed
  // to find the plug-in and its editor.
  out << Uri(Lv2Identity::kPluginUri) << "\n    a lv2:Plugin ;\n    lv2:binary <" << Lv2Identity::kBinaryName
      << "> ;\n    rdfs:seeAlso <" << Lv2Identity::kTurtleName << "> .\n\n";
  out << Uri(Lv2Identity::kEditorUri) << "\n    a ui:X11UI ;\n    ui:binary <" << Lv2Identity::kBinaryName
      << "> ;\n    rdfs:seeAlso <" << Lv2Identity::kTurtleName << "> .\n";
  return out.str();
}

std::string Lv2Turtle::Plugin(const ControllerSeam& seam, const Lv2PortLayout& layout) {
  std::ostringstream out;
  out << kPrefixes;
  // The statement stops after lv2:port, and the port blocks written next are its objects.
  out << Uri(Lv2Identity::kPluginUri) << "\n    a lv2:Plugin, lv2:UtilityPlugin, doap:Project ;\n"
      << "    doap:name " << Quoted(ControllerSeam::Name()) << " ;\n"
      << "    doap:maintainer [ foaf:name " << Quoted(ControllerSeam::Vendor()) << " ] ;\n"
      << "    doap:license <http://opensource.org/licenses/mit> ;\n"
      << "    doap:release [ doap:revision " << Quoted(ControllerSeam::VersionText()) << " ] ;\n"
      << "    lv2:minorVersion " << QMC_VERSION_MINOR << " ;\n    lv2:microVersion " << QMC_VERSION_PATCH << " ;\n"
      << "    lv2:requiredFeature urid:map ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable, opts:options ;\n"
      << "    lv2:extensionData state:interface ;\n"
      << "    ui:ui " << Uri(Lv2Identity::kEditorUri) << " ;\n"
      << "    lv2:port\n";
  WriteAudioPort(out, Lv2PortLayout::kAudioInLeft, true, "in_left", "In Left");
  out << " ,\n";
  WriteAudioPort(out, Lv2PortLayout::kAudioInRight, true, "in_right", "In Right");
  out << " ,\n";
  WriteAudioPort(out, Lv2PortLayout::kAudioOutLeft, false, "out_left", "Out Left");
  out << " ,\n";
  WriteAudioPort(out, Lv2PortLayout::kAudioOutRight, false, "out_right", "Out Right");
  out << " ,\n";
  WriteMidiPort(out, Lv2PortLayout::kMidiIn, true);
  out << " ,\n";
  WriteMidiPort(out, Lv2PortLayout::kMidiOut, false);

  // Symbols are unique within the plug-in: a name met twice gets its id after it.
  std::set<std::string> symbols;
  std::vector<std::string> symbolOfControl;
  std::set<std::string> groups;
  for (int k = 0; k < layout.ControlCount(); ++k) {
    const SeamParameterInfo info = seam.ParameterInfo(layout.IdOfControl(k));
    std::string symbol = SymbolFor(info.name);
    // If two controls are called "Volume" and the second has id 12, they become volume and
    // volume_12. The first in table order keeps the plain symbol; hosts identify ports by symbol,
    // so reordering such controls changes which port a saved value belongs to.
    if (!symbols.insert(symbol).second) symbol += "_" + std::to_string(info.id);
    symbols.insert(symbol);
    symbolOfControl.push_back(symbol);
    if (!info.group.empty()) groups.insert(info.group);
  }
  // All inputs come before all outputs, which follows the layout's index order.
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < layout.ControlCount(); ++k) {
      const bool input = pass == 0;
      // The comma goes before each port, so the list also ends correctly when there are no
      // controls.
      out << " ,\n";
      WriteControlPort(out, input ? layout.InputPortOfControl(k) : layout.OutputPortOfControl(k),
                       seam.ParameterInfo(layout.IdOfControl(k)), symbolOfControl[static_cast<std::size_t>(k)], input);
    }
  }
  out << " .\n";

  // The name twice: some hosts head a group with its lv2:name, others with its rdfs:label.
  for (const std::string& group : groups)
    out << "\n" << GroupUri(group) << "\n    a pg:Group ;\n    lv2:symbol \"" << SymbolFor(group)
        << "\" ;\n    lv2:name " << Quoted(group) << " ;\n    rdfs:label " << Quoted(group) << " .\n";

  // Instance access hands the editor a pointer to the running plug-in, so it works only in hosts
  // that keep both in one process. The idle interface appears twice: as a feature the host may
  // offer, and as the extension data the editor provides for it.
  out << "\n" << Uri(Lv2Identity::kEditorUri) << "\n    a ui:X11UI ;\n"
      << "    lv2:requiredFeature ui:parent, <http://lv2plug.in/ns/ext/instance-access> ;\n"
      << "    lv2:optionalFeature ui:resize, ui:idleInterface ;\n"
      << "    lv2:extensionData ui:idleInterface .\n";
  return out.str();
}
