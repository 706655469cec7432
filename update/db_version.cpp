/*
 * Reads the structure version through a connection and a transaction that live for one call.
 */
#include "update/db_version.h"

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/home_version.h"

namespace bovaris {

int ReadHomeDBVersion(TUniTransaction* aTransaction) { return GetHomeDBVersion(aTransaction); }

int GetLocalDBVersion(const std::string& aConnectionJSON) {
  // Declared in this order, freed in the reverse one: the transaction before
  // the connection.
  std::unique_ptr<TUniConnection> connection = CreateUniConnection();
  std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(connection.get());
  struct Closer {
    TUniConnection* c;
    // Declared last, so it disconnects before the transaction and the connection are freed. An
    // exception leaving a destructor during unwinding would end the program, so errors of
    // Disconnect stop here.
    ~Closer() {
      try {
        c->Disconnect();
      } catch (...) {
      }
    }
  } closer{connection.get()};
  connection->Disconnect();
  SetupUniDacConnection(connection.get(), aConnectionJSON);
  connection->Connect();
  return ReadHomeDBVersion(transaction.get());
}

}  // namespace bovaris
