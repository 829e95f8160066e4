#pragma once

#include "oppanel/wrappers/koperationtipwrapper.h"

// The base of the dialog tips' wrappers: hide closes the dialog, and a result
// ends the tip through the retain questionnaire (a closed dialog may ask the
// user why) or is reported at once.
class KAppDialogWrapperBase : public KOperationTipWrapper
{
    Q_OBJECT

public:
    KAppDialogWrapperBase(const oppanel::TipDataWeakPtr& tipData, QObject* parent);
    ~KAppDialogWrapperBase() override;

    bool updateWithConfig(const QJsonObject& config) override;
    void hide() override;
    QWidget* widget() override { return nullptr; }

    // Ends the tip with `result`; the first result of a tip is the one reported.
    void finishWithResult(int result);
};
