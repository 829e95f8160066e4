#pragma once

#include "core/ambreltestexport.h"

#include <QString>

class QUrl;
class INetworkRequest;

// The signed-in user as the host's account service knows it.

// The current account's user id when it is logged in, else empty.
AMBREL_TEST_EXPORT QString currentUserId();

// Whether the current account is a company account; false without account.
AMBREL_TEST_EXPORT bool isCompanyAccount();

// Adds the account's signing headers and cookies for `method` and `url` to the
// request; true when both were set. Credentials go only to https addresses and
// to the local machine: for any other address nothing is set and the answer is false.
AMBREL_TEST_EXPORT bool attachAccountAuthInfo(INetworkRequest* request, const QString& method,
                                              const QUrl& url);

// Opens `url` in the suite's page browser through the launcher. Only http and
// https addresses are opened; any other is refused with a warning.
AMBREL_TEST_EXPORT void openUrlInPageBrowser(const QString& url);
