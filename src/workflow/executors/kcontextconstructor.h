/*
 * Turns the QVariant given to an executor into a typed request and looks up the manifest for it.
 * init() has to run before request() and manifests() are useful: until then they give a default
 * Param and null.
 */
#pragma once

#include "ambrel/opparam.h"
#include "ambrel/workflowparam.h"
#include "core/logline.h"
#include "workflow/config/iprivconfigprovider.h"
#include "workflow/config/iprivconfigprovideraccessor.h"
#include "workflow/config/kprivmanifests.h"
#include "workflow/executors/icontextconstructor.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>
#include <QVariant>

// The spelling of a request type in the context's log lines.
template <typename Param> struct KContextParamTraits;

template <> struct KContextParamTraits<ophelper::OpParam>
{
    static constexpr const char* initFunction = "KContextConstructor<struct ophelper::OpParam>::init";
};

template <> struct KContextParamTraits<qlx::priv::WorkflowParam>
{
    static constexpr const char* initFunction = "KContextConstructor<struct qlx::priv::WorkflowParam>::init";
};

// The context an executor builds from its request: the configuration provider,
// a copy of the request and the manifest of the request's function.
template <typename Param>
class KContextConstructor : public IContextConstructor, public IPrivConfigProviderAccessor
{
public:
    bool init(const QVariant& param, IPrivConfigProvider* provider) override
    {
        setConfigProvider(provider);
        // On a mismatch the provider has already been replaced, while the request and manifest
        // keep their former values.
        if (!param.canConvert<Param>()) {
            LogLine(KxLoggerLite::Error(), FENDRAL_TAG, KContextParamTraits<Param>::initFunction,
                    "paramenter does not match");
            return false;
        }
        // The request is stored first because loadManifests() takes funcId, pluginName and
        // position from m_request.
        m_request = param.value<Param>();
        m_manifests = loadManifests(provider);
        return true;
    }

    ~KContextConstructor() override = default;

    KPrivManifests* loadManifests(IPrivConfigProvider* provider) override
    {
        // A missing provider does not fail init(), which still returns true; users of manifests()
        // must therefore check for null.
        if (!provider)
            return nullptr;
        return provider->getManifests(m_request.funcId, m_request.pluginName, m_request.position);
    }

    const Param& request() const { return m_request; }
    KPrivManifests* manifests() const { return m_manifests.data(); }

private:
    Param m_request;
    // Not owned here: the pointer turns null if the manifest object is deleted elsewhere.
    QPointer<KPrivManifests> m_manifests;
};

using KOpParamContextConstructor = KContextConstructor<ophelper::OpParam>;
using KWorkflowContextConstructor = KContextConstructor<qlx::priv::WorkflowParam>;
