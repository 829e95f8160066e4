#pragma once

#include "ambrel/createwidgetresult.h"
#include "ambrel/opparam.h"
#include "ambrel/showdialogresult.h"
#include "workflow/config/iprivconfigprovider.h"
#include "workflow/executors/iasyncexecutor.h"
#include "workflow/executors/icontextconstructor.h"
#include "workflow/sessions/kasyncinvocationcontroller.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace invocationtest {

// What a fake executor does when it is run.
enum class Play
{
    FinishLater,          // run true, `finished` with the result on a later turn
    FinishInside,         // `finished` inside run, then run true
    FinishTwice,          // two `finished` on a later turn
    FinishInsideRunFalse, // `finished` inside run, then run false
    RunFalse,             // run false; errorResult gives the error result
    Never,                // run true and never finishes
};

class FakeExecutor : public IAsyncExecutor, public IContextConstructor
{
    Q_OBJECT

public:
    FakeExecutor(Play play, QVariant result, QObject* parent);

    bool run(const QVariant& param) override;
    QVariant errorResult() override { return m_result; }
    bool init(const QVariant& param, IPrivConfigProvider* provider) override;
    KPrivManifests* loadManifests(IPrivConfigProvider*) override { return nullptr; }

    // Emits the result now (as a panel answering later would).
    void finishNow() { finish(m_result); }

    bool initCalled = false;
    QPointer<IPrivConfigProvider> initProvider;
    bool initProviderWasNull = true;
    QVariant initParam;

private:
    Play m_play;
    QVariant m_result;
};

// The controller of the tests: each call gets the executor the next script entry names.
class FakeController : public KAsyncInvocationController<ophelper::OpParam>
{
public:
    struct Script
    {
        Play play = Play::FinishLater;
        QVariant result;
        bool noExecutor = false;
    };

    IAsyncExecutor* createExecutor(QObject* parent) override;

    // Ends every call still waiting on its executor, as the panels would at last: the sessions go.
    void finishPending();

    QList<Script> scripts; // used in order; the last one repeats
    QList<QPointer<FakeExecutor>> executors;
    QList<ophelper::OpParam> requestsSeen; // the current request at each creation
};

class FakeProvider : public IPrivConfigProvider
{
    Q_OBJECT

public:
    using IPrivConfigProvider::IPrivConfigProvider;
    KWorkflowTemplate* getWorkflowTemplate(const QString&) override { return nullptr; }
    KPrivManifests* getManifests(const QString& funcId, const QString& pluginName,
                                 const QString& position) override
    {
        asked.append(QStringList{funcId, pluginName, position});
        return manifests;
    }

    QList<QStringList> asked;
    KPrivManifests* manifests = nullptr;
};

// Collects what a host callback receives.
template <typename Result> struct Received
{
    QList<Result> results;
    corvalt::BindObjectCallback<const Result&> callback()
    {
        return corvalt::BindObjectCallback<const Result&>(
            [this](const Result& result) { results.append(result); });
    }
};

ophelper::OpParam request(const QString& key = QStringLiteral("AMBRDLG001"), int opKind = 0);
qlx::promotion::ShowDialogResult dialogResult(int result, int errorCode, const QString& message);

} // namespace invocationtest
