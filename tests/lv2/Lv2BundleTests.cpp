// Guards the bundle as LV2's own tools read it: every Turtle file parses (serdi) and keeps to
// the classes and properties LV2 defines (lv2_validate reports no error), lv2ls lists
// the plug-in, lv2info shows each control with the range, default, kind and scale points
// the seam's table gives it, beside its "current" output port, and each port group carries its
// name both ways hosts read it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lv2/Lv2Identity.h"
#include "tests/lv2/Lv2TestHost.h"

namespace {
// Holds what a tool printed and how it ended. A status of -1 remains when the pipe could not be
// opened; otherwise it is pclose's raw wait status, where 0 means a normal exit with code 0.
struct Output {
  int status = -1;
  std::string text;
};

// Runs a shell command with LV2_PATH at the build folder; stderr is left out of the text.
Output RunTool(const std::string& command) {
  const std::string bundle = QMC_LV2_BUNDLE_DIR;
  // LV2_PATH names folders that hold bundles, so the last path component is cut off:
  // "/build/x.lv2" becomes "/build". The bundle path must therefore not end in a slash.
  const std::string folder = bundle.substr(0, bundle.rfind('/'));
  // The redirection is appended last, so in a pipeline it applies only to the final command. The
  // single quotes keep spaces in the folder name intact.
  const std::string line = "LV2_PATH='" + folder + "' " + command + " 2>/dev/null";
  Output out;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, got);
  // The output is read to its end first, so the tool never blocks on a full pipe. For a pipeline
  // the status is that of its last command.
  out.status = pclose(pipe);
  return out;
}

// lv2info's port blocks by index: each line of a block, trimmed, and its scale points.
struct PortView {
  std::map<std::string, std::string> fields;  // "Symbol" -> "drive"
  // Full URIs as lv2info prints them, which is why Has() adds the lv2core prefix before comparing.
  std::vector<std::string> properties;
  std::map<std::string, std::string> scalePoints;  // "1" -> "BP"
};

// A text of only blanks gives an empty string; the check on first keeps substr from being called
// with npos.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Walks the text line by line, remembering the current port, the last field name and whether scale
// points are being read. Lines before the first "Port N:" heading describe the plug-in and are
// skipped, since port is still null.
std::map<int, PortView> ParsePorts(const std::string& text) {
  std::map<int, PortView> ports;
  std::istringstream lines(text);
  std::string line, lastField;
  PortView* port = nullptr;
  bool inScalePoints = false;
  while (std::getline(lines, line)) {
    const std::string trimmed = Trim(line);
    if (trimmed.rfind("Port ", 0) == 0 && trimmed.back() == ':') {
      // stoi stops at the colon, so "3:" gives 3. The pointer stays valid as more ports are added,
      // because std::map does not move its elements.
      port = &ports[std::stoi(trimmed.substr(5))];
      inScalePoints = false;
      continue;
    }
    if (!port || trimmed.empty()) continue;
    if (trimmed == "Scale Points:") {
      inScalePoints = true;
      continue;
    }
    const std::size_t colon = trimmed.find(':');
    const std::size_t equals = trimmed.find(" = \"");
    if (inScalePoints && equals != std::string::npos) {
      port->scalePoints[trimmed.substr(0, equals)] = trimmed.substr(equals + 4, trimmed.size() - equals - 5);
      continue;
    }
    // The first line that is not a scale point ends the list and is then read as an ordinary
    // field.
    inScalePoints = false;
    // A bare URI also holds a colon, but its first one starts "://". Such a line continues the
    // previous field and is kept only when that field is "Properties".
    if (colon != std::string::npos && trimmed.find("://") != colon) {
      lastField = trimmed.substr(0, colon);
      const std::string value = Trim(trimmed.substr(colon + 1));
      if (lastField == "Properties") port->properties.push_back(value);
      else port->fields[lastField] = value;
    } else if (lastField == "Properties") {
      port->properties.push_back(trimmed);  // a further property on its own line
    }
  }
  return ports;
}

// "%f" always prints six decimals, so 127 becomes "127.000000", the form in which the port's
// minimum, maximum and default are compared as text.
std::string Number(int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

bool Has(const std::vector<std::string>& properties, const char* name) {
  for (const std::string& p : properties)
    if (p == std::string("http://lv2plug.in/ns/lv2core#") + name) return true;
  return false;
}

TEST(Lv2Bundle, EveryTurtleFileParses) {
  for (const char* name : {Lv2Identity::kManifestName, Lv2Identity::kTurtleName}) {
    const std::string path = std::string(QMC_LV2_BUNDLE_DIR) + "/" + name;
    const Output out = RunTool("serdi -i turtle -o ntriples '" + path + "'");
    EXPECT_EQ(out.status, 0) << name;
    // A file without any triple could parse with status 0 as well, so some output is required too.
    EXPECT_GT(out.text.size(), 0u) << name;
  }
}

TEST(Lv2Bundle, TheMidiOutputAsksForRoomForEverythingOneRunSends) {
  const Output out = RunTool("serdi -i turtle -o ntriples '" + std::string(QMC_LV2_BUNDLE_DIR) + "/" +
                             Lv2Identity::kTurtleName + "'");
  ASSERT_EQ(out.status, 0);
  // N-Triples spells the predicate out in full and quotes the object. Including the closing quote
  // keeps a longer number that begins with the same digits from matching.
  const std::string size = "<http://lv2plug.in/ns/ext/resize-port#minimumSize> \"" +
                           std::to_string(Lv2PortLayout::kMidiOutBytes) + "\"";
  EXPECT_NE(out.text.find(size), std::string::npos) << "rsz:minimumSize " << Lv2PortLayout::kMidiOutBytes;
  EXPECT_EQ(Lv2PortLayout::kMidiOutBytes, 12304u);
}

TEST(Lv2Bundle, EveryPortGroupCarriesItsNameAsLv2NameAndAsLabel) {
  const Output out = RunTool("serdi -i turtle -o ntriples '" + std::string(QMC_LV2_BUNDLE_DIR) + "/" +
                             Lv2Identity::kTurtleName + "'");
  ASSERT_EQ(out.status, 0);
  // Each triple on its own line: subject, predicate, then the object to the final " .".
  std::vector<std::string> groups;
  std::map<std::string, std::map<std::string, std::string>> objects;  // subject -> predicate -> object
  std::istringstream lines(out.text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first + 1);
    // Skips lines without two spaces, and keeps the length computed for the object below from
    // wrapping around.
    if (second == std::string::npos || line.size() < second + 3) continue;
    const std::string subject = line.substr(0, first);
    const std::string predicate = line.substr(first + 1, second - first - 1);
    // Subject and predicate contain no spaces but a quoted object may, so the object is everything
    // after the second space. The 3 stands for that space and the final " .".
    const std::string object = line.substr(second + 1, line.size() - second - 3);
    if (predicate == "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>" &&
        object == "<http://lv2plug.in/ns/ext/port-groups#Group>")
      groups.push_back(subject);
    objects[subject][predicate] = object;
  }
  ASSERT_FALSE(groups.empty());
  for (const std::string& group : groups) {
    SCOPED_TRACE(group);
    // A missing predicate yields an empty string here, so a group without a name fails the size
    // check below instead of throwing.
    std::map<std::string, std::string>& of = objects[group];
    const std::string name = of["<http://lv2plug.in/ns/lv2core#name>"];
    // The object still has its quotes, so an empty name is two characters long.
    EXPECT_GT(name.size(), 2u) << "a quoted, non-empty lv2:name";
    EXPECT_EQ(name, of["<http://www.w3.org/2000/01/rdf-schema#label>"]);
  }
}

TEST(Lv2Bundle, Lv2ValidateFindsNoErrorInTheTurtle) {
  const std::string bundle = QMC_LV2_BUNDLE_DIR;
  // lv2_validate prints its findings on stderr and counts them on its last line.
  const Output out = RunTool("lv2_validate '" + bundle + "/" + Lv2Identity::kManifestName + "' '" + bundle + "/" +
                             Lv2Identity::kTurtleName + "' 2>&1 | tail -n 20");
  EXPECT_NE(out.text.find("Found 0 errors"), std::string::npos) << out.text;
}

TEST(Lv2Bundle, Lv2lsListsThePlugin) {
  const Output out = RunTool("lv2ls");
  ASSERT_EQ(out.status, 0);
  // The whole output must be this one line, so a second plug-in found under the same LV2_PATH
  // folder would fail the test.
  EXPECT_EQ(out.text, std::string(Lv2Identity::kPluginUri) + "\n");
}

TEST(Lv2Bundle, Lv2infoShowsEveryPortAsTheTableDescribesIt) {
  const Output out = RunTool(std::string("lv2info ") + Lv2Identity::kPluginUri);
  ASSERT_EQ(out.status, 0);
  EXPECT_NE(out.text.find("Name:              QUEN Marzel Controller\n"), std::string::npos);
  EXPECT_NE(out.text.find("Author:            Plumvane\n"), std::string::npos);
  // Running the match on to "Optional" proves there is just one required feature, since a second
  // would be printed in between.
  EXPECT_NE(out.text.find("Required Features: http://lv2plug.in/ns/ext/urid#map\n\tOptional"), std::string::npos)
      << "urid:map is the one required feature";
  EXPECT_NE(out.text.find(Lv2Identity::kEditorUri), std::string::npos);
  EXPECT_NE(out.text.find("http://lv2plug.in/ns/ext/state#interface"), std::string::npos);

  // The expected values come from a live instance's table, so a change there without a matching
  // change in the Turtle fails here.
  Lv2TestInstance table;
  const Lv2PortLayout& layout = table.Layout();
  const std::map<int, PortView> ports = ParsePorts(out.text);
  ASSERT_EQ(ports.size(), layout.PortCount());
  EXPECT_EQ(ports.at(Lv2PortLayout::kMidiOut).fields.at("Symbol"), "midi_out");
  for (int k = 0; k < layout.ControlCount(); ++k) {
    const SeamParameterInfo info = table.Table().ParameterInfo(layout.IdOfControl(k));
    SCOPED_TRACE(info.name);
    // Each control has two ports, an input the host sets and a "current" output. Both must show
    // the same range and kind, while the default and scale points are compared on the input only.
    const PortView& in = ports.at(static_cast<int>(layout.InputPortOfControl(k)));
    const PortView& current = ports.at(static_cast<int>(layout.OutputPortOfControl(k)));
    EXPECT_EQ(in.fields.at("Name"), info.name);
    EXPECT_EQ(current.fields.at("Name"), info.name + " (current)");
    EXPECT_EQ(current.fields.at("Symbol"), in.fields.at("Symbol") + "_current");
    for (const PortView* port : {&in, &current}) {
      EXPECT_EQ(port->fields.at("Minimum"), Number(info.minimum));
      EXPECT_EQ(port->fields.at("Maximum"), Number(info.maximum));
      // A switch is toggled and not integer, a list is both enumeration and integer, and every
      // other kind is integer alone.
      EXPECT_EQ(Has(port->properties, "toggled"), info.kind == SeamParamKind::kSwitch);
      EXPECT_EQ(Has(port->properties, "enumeration"), info.kind == SeamParamKind::kList);
      EXPECT_EQ(Has(port->properties, "integer"), info.kind != SeamParamKind::kSwitch);
    }
    EXPECT_EQ(in.fields.at("Default"), Number(info.defaultPlain));
    if (info.kind == SeamParamKind::kList) {
      // Scale points are keyed by plain value, counted up from the minimum: with a minimum of 1,
      // the first name belongs to "1" and the second to "2".
      std::map<std::string, std::string> expected;
      for (std::size_t i = 0; i < info.valueNames.size(); ++i)
        expected[std::to_string(info.minimum + static_cast<int>(i))] = info.valueNames[i];
      EXPECT_EQ(in.scalePoints, expected);
    } else {
      EXPECT_TRUE(in.scalePoints.empty());
    }
  }
  // The table's shape as hosts see it: 25 controls, the channel 1-16, numbers 0-127.
  EXPECT_EQ(layout.ControlCount(), 25);
  const PortView& channel = ports.at(static_cast<int>(layout.InputPortOfControl(0)));
  EXPECT_EQ(channel.fields.at("Name"), "MIDI Channel");
  EXPECT_EQ(channel.fields.at("Minimum"), Number(1));
  EXPECT_EQ(channel.fields.at("Maximum"), Number(16));
}
}  // namespace
