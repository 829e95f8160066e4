#pragma once

#include <QList>
#include <QString>

// Test controls of the suite's widget library (vmolite widgets).
namespace platform {
namespace testing {

// The factor KLiteStyle scales device-independent lengths by; 1.0 by default.
void setDpiScaleFactor(double factor);
double dpiScaleFactor();

// What the web view stand-in does with a page: by default a valid http(s),
// file or qrc address finishes loading and anything else reports a load error.
void setWebViewLoadFails(bool fail);
bool webViewLoadFails();

// Every address a web view was asked to load, oldest first.
QList<QString> webViewLoads();
void recordWebViewLoad(const QString& url);

// Plays the page of every web view that shows one closing its view, as the page's own close does
// (at once); answers how many views it closed.
int closeWebViewPages();
// Plays a failed load in every web view, as a page that fails after all (reported on a later
// turn); answers how many views will report it.
int failWebViewLoads();

// Back to the defaults above.
void resetWidgetControls();

} // namespace testing
} // namespace platform
