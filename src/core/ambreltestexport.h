#pragma once

// Kept while the marks go: the shipped module's version script exports its entry points only,
// and the internal build the tests link shows every symbol.
#define AMBREL_TEST_EXPORT
