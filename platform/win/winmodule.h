#pragma once

#include <QFunctionPointer>
#include <QString>

namespace win {

using HMODULE = void*;

// GetModuleFileNameW(NULL): full path of the process's executable.
QString executablePath();

// GetModuleHandleW + GetModuleFileNameW: full path of an already-loaded library
// named `moduleName` ("vmolite.dll" also matches "libvmolite.so"), else empty.
QString loadedModulePath(const QString& moduleName);

// GetFileAttributesW != INVALID_FILE_ATTRIBUTES.
bool fileAttributesReadable(const QString& path);

// LoadLibraryW / GetProcAddress / FreeLibrary.
HMODULE loadLibrary(const QString& fullPath);
QFunctionPointer getProcAddress(HMODULE module, const char* name);
void freeLibrary(HMODULE module);

} // namespace win
