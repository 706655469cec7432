// A small INI file in the Windows style: "[Section]" headers and "Key=Value"
// lines; section and key names are compared without regard to letter case.
// The whole file is held in memory; UpdateFile writes it back atomically
// (a temporary file in the same folder renamed over the old one). Comments,
// blank lines and the order of sections and keys are kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bovaris {

class TIniFile {
 public:
  // Reads the file when it exists; a missing file gives an empty INI (it is
  // created by UpdateFile). A file that exists but cannot be read raises
  // ENorvaError.
  explicit TIniFile(std::string aFileName);

  const std::string& FileName() const { return fFileName; }

  // The value of Key in Section, or aDefault when the key is absent. Blanks
  // around the value are dropped and one pair of enclosing quotes is removed.
  std::string ReadString(std::string_view aSection, std::string_view aKey, std::string_view aDefault) const;
  // A decimal integer (or "0x" hexadecimal); aDefault when the key is absent
  // or its value is not an integer in range.
  int ReadInteger(std::string_view aSection, std::string_view aKey, int aDefault) const;
  // An integer value other than 0 is true; aDefault when absent or not an integer.
  bool ReadBool(std::string_view aSection, std::string_view aKey, bool aDefault) const;

  // Sets Key in Section (both created when missing) in memory. Names that are
  // empty or hold line breaks, "=" (keys) or "]" (sections), and values with
  // line breaks are refused with ENorvaError and change nothing.
  void WriteString(std::string_view aSection, std::string_view aKey, std::string_view aValue);
  void WriteInteger(std::string_view aSection, std::string_view aKey, int aValue);
  void WriteBool(std::string_view aSection, std::string_view aKey, bool aValue);

  bool SectionExists(std::string_view aSection) const;
  bool ValueExists(std::string_view aSection, std::string_view aKey) const;
  // Key names of a section, in file order.
  std::vector<std::string> ReadSection(std::string_view aSection) const;
  std::vector<std::string> ReadSections() const;
  void DeleteKey(std::string_view aSection, std::string_view aKey);
  void EraseSection(std::string_view aSection);

  // Writes the INI to FileName (its folder is created when missing). On
  // failure ENorvaError is raised and the file on disk is left as it was.
  void UpdateFile() const;

  // The text UpdateFile writes.
  std::string ToText() const;

 private:
  struct Line {
    std::string raw;    // the line as read (comments, blanks, odd lines)
    std::string key;    // empty for a line that is not "key=value"
    std::string value;  // value as read (raw, before unquoting)
  };
  struct Section {
    std::string name;  // empty for the lines before the first header
    bool hasHeader = false;
    std::vector<Line> lines;
  };

  void Parse(std::string_view aText);
  const Section* FindSection(std::string_view aSection) const;
  Section* FindSection(std::string_view aSection);
  const Line* FindKey(std::string_view aSection, std::string_view aKey) const;

  std::string fFileName;
  std::vector<Section> fSections;
};

}  // namespace bovaris
