#pragma once

#include <QString>

class QUrl;
class INetworkRequest;

// The signed-in user as the host's account service knows it.

// The current account's user id when it is logged in, else empty.
QString currentUserId();

// Whether the current account is a company account; false without account.
bool isCompanyAccount();

// Adds the account's signing headers and cookies for `method` and `url` to the
// request; true when both were set. Credentials go only to https addresses and
// to the local machine: for any other address nothing is set and the answer is false.
bool attachAccountAuthInfo(INetworkRequest* request, const QString& method, const QUrl& url);

// Opens `url` in the suite's page browser through the launcher. Only http and
// https addresses are opened; any other is refused with a warning.
void openUrlInPageBrowser(const QString& url);
