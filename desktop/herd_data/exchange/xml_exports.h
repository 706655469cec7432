// XML exports of the affliction, medicine and treatment nomenclatures: the
// whole table into "<X>_EXP_<terminal>.XML" in the export folder, handed to
// a sender (the FTP window); success is reported only when the sender
// confirms the transfer.
#pragma once

#include <string>

namespace bovaris {

class TIB_Transaction;
class IMessageBoxes;
class IProgressWindow;

class IXmlFileSender {
 public:
  virtual ~IXmlFileSender() = default;
  // Sends the file (its name without the folder); true once the transfer is confirmed.
  virtual bool TrimitereFisierXML(const std::string& aFileName) = 0;
};

class TXmlExports {
 public:
  TXmlExports(TIB_Transaction& aRead, IXmlFileSender& aSender, IMessageBoxes* aMessages,
              IProgressWindow* aProgress, std::string aExportFolder, std::string aTerminalID);

  // True when a file was written and its transfer confirmed; false when there
  // was nothing to send. Any failure raises
  // "Eroare interna a functiei DoExport...!\r\n" + its text.
  bool DoExportAfectiuni();
  bool DoExportMedicamente();
  bool DoExportTratamente();

  // The full path of the last file written.
  const std::string& LastFile() const { return fLastFile; }

 private:
  struct TShape;
  bool Export(const TShape& aShape);

  TIB_Transaction& fRead;
  IXmlFileSender& fSender;
  IMessageBoxes* fMessages;
  IProgressWindow* fProgress;
  std::string fExportFolder, fTerminalID, fLastFile;
};

}  // namespace bovaris
