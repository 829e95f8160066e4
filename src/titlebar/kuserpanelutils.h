#pragma once

#include "core/ambreltestexport.h"

struct KOperationJumpAction;

// Stateless services of the title-bar user area and of the operation widgets
// that run click actions. GUI thread.
namespace KUserPanelUtils {

// Opens action.url in the suite's page browser through the launcher. Only a
// web address the suite's URL check accepts is opened; an empty or refused one
// opens nothing (a refusal is logged).
AMBREL_TEST_EXPORT void openInPageBrowser(const KOperationJumpAction& action);

// Hands action.funcCode to the host's command interface, which runs only the
// functions the host knows. Nothing happens without an application, a command
// interface or a code; no result comes back.
AMBREL_TEST_EXPORT void executeFuncCode(const KOperationJumpAction& action);

} // namespace KUserPanelUtils
