#pragma once

#include <QString>

namespace quellmark {

// The programs' error numbers, as the log and error window show them. Every errno is
// mapped here and nowhere else.
namespace SystemErrors {

constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70;   // also a file held by another program
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int DiskFull = 61;
constexpr int DeviceIo = 57;
constexpr int SharingViolation = 32;
constexpr int Internal = 51;

int numberForErrno(int error);
QString textForErrno(int error);

// The system error code of the programs' file copy for an errno value: the codes its error
// numbers carry (2 file not found, 5 access denied, 32 sharing violation ...).
int systemCodeForErrno(int error);

// True for the classes that mean "another program holds the file": retry later.
bool isHeldFile(int number);

// True for the errno values that mean another process holds the file for the moment
// (the sharing violation of the programs' copy): worth waiting for.
bool isSharingViolation(int error);

} // namespace SystemErrors

} // namespace quellmark
