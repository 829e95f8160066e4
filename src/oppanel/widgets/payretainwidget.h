#pragma once

#include "vmolite/widgets/klitewidget.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QAbstractButton;

namespace oppanel {

// The reasons questionnaire of a "win_native_retain" dialog: the options as
// check buttons in up to three columns, an "others" option with a free-text
// reason of 2 to 200 characters, and a submit button. It reports every ticked
// option (optionClicked) and a valid submission (optionSubmit).
class PayRetainWidget : public KLiteWidget
{
    Q_OBJECT

public:
    static constexpr int kMinOtherReasonLength = 2;
    static constexpr int kMaxOtherReasonLength = 200;
    static constexpr int kWarningToastMs = 1500;

    explicit PayRetainWidget(QWidget* parent = nullptr);
    ~PayRetainWidget() override;

    void setRandomOrder(bool random);
    void setOptions(const QStringList& options);
    void setSubtitle(const QString& subtitle);
    // Builds the widget from the settings above; once.
    void initUi();

    // The captions of the checked options, "others" left out.
    QStringList selectedReasons() const;
    // The free-text reason counts only while its editor is enabled ("others" ticked).
    bool isOtherReasonEnabled() const;
    QString otherReason() const;
    // The option captions in their final order, "others" last.
    QStringList optionCaptions() const;

Q_SIGNALS:
    void optionClicked(const QMap<QString, QString>& fields, qint64 msSinceEpoch);
    void optionSubmit(const QStringList& reasons, const QString& otherReason, const QString& timing);
    void requestSizeChange();

public Q_SLOTS:
    void onButtonToggled(QAbstractButton* button, bool checked);
    void onSumbit();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace oppanel
