// Log lines of the update engine; nothing is written before the log is set up.
#pragma once

#include <string>

namespace bovaris::updatelog {

void Info(const std::string& aLine);
void Warning(const std::string& aLine);
void Error(const std::string& aLine);
void Debug(const std::string& aLine);

}  // namespace bovaris::updatelog
