#pragma once

#include <QString>

// The task centre's RSA public key (PEM), with which the module encrypts the
// task tokens it reports. It is the setting "ambrel/taskCenterPublicKey" of
// the suite's plug-in settings; without that setting, the key the module ships.
QString taskCenterPublicKey();

// The key the module ships.
QString defaultTaskCenterPublicKey();

// Where the setting lives in the plug-in settings.
constexpr char kTaskCenterKeyGroup[] = "ambrel";
constexpr char kTaskCenterKeyName[] = "taskCenterPublicKey";
