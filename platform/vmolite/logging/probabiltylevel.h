#pragma once

// How likely the data-collection service keeps an event; posted as the
// event's first number. The host's values.
enum ProbabiltyLevel : int
{
    ProbabiltyLevelLow = 0,
    ProbabiltyLevelNormal = 1,
    ProbabiltyLevelHigh = 2,
};
