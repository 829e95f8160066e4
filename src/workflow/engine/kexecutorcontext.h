#pragma once

#include "ambrel/workflowparam.h"
#include "workflow/config/kprivmanifests.h"

#include <QPointer>

namespace wf {

// The context of one workflow run: a copy of the request and the manifest of
// the request's function. The engine owns it; tasks only look at it.
template <typename Param> class KExecutorContext
{
public:
    KExecutorContext(const Param& request, KPrivManifests* manifests)
        : m_request(request)
        , m_manifests(manifests)
    {}

    const Param& request() const { return m_request; }
    // Null when the function has none (or its manager is gone).
    KPrivManifests* manifests() const { return m_manifests.data(); }

private:
    Param m_request;
    QPointer<KPrivManifests> m_manifests;
};

using KWorkflowContext = KExecutorContext<qlx::priv::WorkflowParam>;

} // namespace wf
