// The options window's commands that need no window: marking the database
// for a full re-initialisation from the server, recomputing the breed texts,
// testing a database connection, the database path of "Aplica Selectie", and
// the interfaces through which the window reaches the FTP window, the
// lactation recalculation and the main window.
#pragma once

#include <string>

namespace bovaris {

class TIB_Connection;
class TIB_Transaction;

// ---- Messages of the commands --------------------------------------------------

inline constexpr const char* kMsgReinitializareConfirm =
    "Sunteti sigur ca doriti sa marcati baza de date pentru o noua reinitializare de pe server?";
inline constexpr const char* kMsgReinitializareOk =
    "Operatie incheiata cu succes.\r\nBaza de date a fost marcata pentru reinitializare care se va efectua "
    "la "
    "prima conexiune la server.";
inline constexpr const char* kMsgReinitializareFailed =
    "Reinitializarea nu a putut fi efectuata!\r\n\r\nMesajul original de eroare este:\r\n";
inline constexpr const char* kMsgFtpOk =
    "FTP-ul pentru salvarea copiilor de siguranta este configurat corect.";
inline constexpr const char* kMsgFtpFailed =
    "FTP-ul pentru salvarea copiilor de siguranta este configurat incorect!\r\n\r\nMesaj original de "
    "eroare:\r\n";
inline constexpr const char* kMsgNotImplemented = "Functie neimplementata inca!";
inline constexpr const char* kMsgInstanceChanged =
    "Setarile catre baza de date au fost modificate datorita schimbarii instantei de lucru.\r\nVa rugam sa "
    "reporniti aplicatia!";
inline constexpr const char* kMsgDatabasePathChanged =
    "Calea catre baza de date sa modificat.\r\nVa rugam sa reporniti aplicatia!";
inline constexpr const char* kMsgConnectionOk = "Conexiune reusita!";
inline constexpr const char* kMsgLactatiiConfirm =
    "Sunteti sigur ca doriti sa recalculati toate lactatiile cu aceasta metoda?";
inline constexpr const char* kMsgLactatiiMethodChanged =
    "Atentie!!!\r\nLactatiile cu 2 mulsori(primele doua) sunt incompatibile cu cea alternativa!\r\nDatorita "
    "faptului ca ati schimbat metoda de calcul intre 2 mulsori si 1 mulsoare rezultatele vor fi "
    "incorecte!\r\nSunteti sigur ca doriti sa recalculati toate lactatiile cu aceasta metoda?";
inline constexpr const char* kMsgOperatieOk = "Operatie incheiata cu succes!";
inline constexpr const char* kMsgRaseOk = "Actualizare Rasa la Animale incheiata...";

// ---- Interfaces ------------------------------------------------------------------

// The FTP operations "Testare FTP" uses (the program's FTP window offers them).
// Every operation raises on failure.
class IOptionsFtpTester {
 public:
  virtual ~IOptionsFtpTester() = default;
  // aSecurity: 0 "Standard", 1 "TLS Implicit", 2 "TLS Explicit".
  virtual void ConnectFTP(const std::string& aServer, const std::string& aUser, int aSecurity, int aPort,
                          const std::string& aPassword) = 0;
  virtual void ChangeDirFTP(const std::string& aFolder) = 0;
  virtual void CloseFTP() = 0;
};

// The main data module's recalculation of every lactation.
class ILactationRecalculator {
 public:
  virtual ~ILactationRecalculator() = default;
  virtual void RecalculeazaToateLactatiile() = 0;
};

// What the options window asks of the rest of the program. Every operation
// has a default that does nothing, for a program part that is not there.
class IOptionsWindowHost {
 public:
  virtual ~IOptionsWindowHost() = default;
  // The main data module's primary connection (null when there is none).
  virtual TIB_Connection* PrimaryConnection() { return nullptr; }
  // Closes every page of the main window.
  virtual void CloseAllPages() {}
  // The store has put its data-state colours in place (every publish does):
  // windows still open are drawn again with them.
  virtual void ApplyStateColours() {}
  // Stops the synchronisation timer, sets its interval and starts it again
  // when aEnabled.
  virtual void ResetSyncronizareTimer(int aIntervalMs, bool aEnabled) {
    (void)aIntervalMs;
    (void)aEnabled;
  }
  // Sets up the main data module again with the store's settings, then the
  // animal categories.
  virtual void SetupDataModule() {}
  virtual void ReloadAnimalCategories() {}
  virtual IOptionsFtpTester* FtpTester() { return nullptr; }
  virtual ILactationRecalculator* LactationRecalculator() { return nullptr; }
};

// The host over the main data module (dmMain, when it exists): its primary
// connection, its set-up and animal categories, and its recalculation of
// every lactation. The main window's parts are left to a host that has it.
class TDataModuleOptionsHost : public IOptionsWindowHost, public ILactationRecalculator {
 public:
  TIB_Connection* PrimaryConnection() override;
  void SetupDataModule() override;
  void ReloadAnimalCategories() override;
  ILactationRecalculator* LactationRecalculator() override;
  void RecalculeazaToateLactatiile() override;
  void ApplyStateColours() override;
};

// ---- Operations ------------------------------------------------------------------

// Marks the database for re-initialisation (MarkDatabaseForReinitialization)
// in one transaction and commits; on any error rolls the
// whole back, puts the error text into aError and returns false.
bool MarkDatabaseForReinitializare(TIB_Connection& aConnection, std::string& aError);

// "UPDATE ANIMALE SET ID = ID" (the triggers recompute the breed texts) in one
// transaction; rolled back on error (aError set, false returned).
bool RecomputeRaseAnimale(TIB_Connection& aConnection, std::string& aError);

// Disconnects the connection, points it at aDatabase with the user and
// password, and connects (raising on failure; the connection then stays
// disconnected).
void TestDatabaseConnection(TIB_Connection& aConnection, const std::string& aDatabase,
                            const std::string& aUser, const std::string& aPassword);

// The database path "Aplica Selectie" sets for the database kind: 1 "Baza
// demonstrativa" the program folder + "Data Demo/BOVARIS.FDB", 2 "Baza
// PRODUCTIE" + "Data Productie/BOVARIS.FDB", any other kind the current path.
std::string DatabasePathOfKind(int aKind, const std::string& aAppPath, const std::string& aCurrentPath);

}  // namespace bovaris
