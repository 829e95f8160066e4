#pragma once

#include <QString>

class QUrl;
class INetworkRequest;

// The signed-in user as the host's account service knows it.

// The current account's user id when it is logged in, else empty.
QString currentUserId();

// Whether the current account is a company account; false without account.
bool isCompanyAccount();
