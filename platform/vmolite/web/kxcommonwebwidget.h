#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class KCefViewWidget;

namespace vmolite {

class KxCommonJsApi;

// The suite's common web widget: an embedded web view (the view stand-in)
// filling the widget, and the JavaScript interface its page talks to, made
// through createJsApi when the view is set up (initWebView). A width or
// height of 0 takes the widget's default size.
class KxCommonWebWidget : public QWidget
{
    Q_OBJECT

public:
    // `flag1`, `flag2` and `number` are the suite's options; they are recorded as passed.
    KxCommonWebWidget(QWidget* parent, int width, int height, bool flag1, bool flag2, int number);
    ~KxCommonWebWidget() override;

    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 600;

    KCefViewWidget* webView() const;
    QWidget* webViewContainer() const;
    // Null until initWebView made it.
    KxCommonJsApi* jsApi() const;
    // The index of this widget in the records of platform::testing::webWidgets().
    int recordIndex() const;

protected:
    // Makes the page's JavaScript interface on the web view container.
    virtual KxCommonJsApi* createJsApi();
    // Whether the loading page shows until the page is loaded.
    virtual bool showLoadingPage() const;
    // Sets the view up: the JavaScript interface (once) and the loading page.
    virtual void initWebView();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace vmolite
