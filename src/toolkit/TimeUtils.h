#pragma once
// Date and time texts; each function reads the clock when called.
#include <string>

namespace norvid {

std::string getCurrentLocalDate();         // "YYYY:MM:DD"
std::string getCurrentLocalTime();         // "hh:mm:ss"
std::string getCurrentLocalDateAndTime();  // "YYYY:MM:DD,hh:mm:ss"
std::string getCurrentGMTDate();
std::string getCurrentGMTTime();
std::string getCurrentGMTDateAndTime();
std::string getCurrentYear();
// "YYYYMMDDhhmmss_" followed by the nanoseconds within the second in lower-case hexadecimal.
std::string getDateTimeStamp();

}  // namespace norvid
