#pragma once

#include <QByteArray>

// The 32-byte AES key of the older client's stored answers. The stored answers
// are configurations any installation gets; the encryption only keeps them from
// being read or edited by accident, it protects nothing. The key is the setting
// "ambrel/norvaneCacheKey" of the suite's plug-in settings, 64 hexadecimal
// digits; without it (or when it is not 32 bytes) the key the module ships.
QByteArray norvaneCacheKey();

// The key the module ships.
QByteArray defaultNorvaneCacheKey();

// Where the setting lives in the plug-in settings.
constexpr char kNorvaneCacheKeyGroup[] = "ambrel";
constexpr char kNorvaneCacheKeyName[] = "norvaneCacheKey";
constexpr int kNorvaneCacheKeyBytes = 32;
