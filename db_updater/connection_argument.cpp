/*
 * Turns the updater's connection argument into the trimmed text it stands for, and a connection
 * into text for the log. The argument's form decides the source: "-" reads the stream to its end,
 * a leading "@" reads and removes a file, and anything else is returned as it is. The text is not
 * decoded here.
 */
#include "db_updater/connection_argument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/text/types.h"

namespace bovaris {

namespace {

std::string ReadOwnerOnlyFile(const std::string& aPath) {
  // lstat describes a symbolic link itself, so a link fails the regular-file test below.
  struct stat st {};
  if (::lstat(aPath.c_str(), &st) != 0)
    RaiseError("Fisierul conexiunii nu poate fi citit: " + aPath + " (" + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    RaiseError("Fisierul conexiunii trebuie sa fie un fisier al utilizatorului curent: " + aPath);
  // Mode 0640 gives 040 here and is refused; 0600 gives 0 and passes.
  if ((st.st_mode & 077) != 0) {
    ::unlink(aPath.c_str());
    RaiseError("Fisierul conexiunii poate fi citit de alti utilizatori si a fost sters: " + aPath);
  }
  const int fd = ::open(aPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    RaiseError("Fisierul conexiunii nu poate fi citit: " + aPath + " (" + std::strerror(errno) + ")");
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(fd);
  ::unlink(aPath.c_str());
  return text;
}

}  // namespace

std::string ReadConnectionArgument(const std::string& aArgument, std::istream& aInput) {
  const std::string argument = Trim(aArgument);
  if (argument == "-") {
    std::ostringstream text;
    text << aInput.rdbuf();
    return Trim(text.str());
  }
  if (!argument.empty() && argument[0] == '@') return Trim(ReadOwnerOnlyFile(argument.substr(1)));
  return argument;
}

std::string ConnectionJSONForLog(const TDatabaseConnection& aConnection) {
  // ordered_json keeps the members in their original order.
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(aConnection.JSON_INFO());
  json.erase("DB_PASS");
  return json.dump();
}

}  // namespace bovaris
