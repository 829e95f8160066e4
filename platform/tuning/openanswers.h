#pragma once

// How many answers the module has accepted and not ended yet (AnswerGate counts them), kept here in the
// platform library so that a host reaches the count without reaching into the module (which exports
// its entry points only). Zero, or the count a run began with, means nothing the run asked for can
// answer any more: the marker the sample host and the tests wait for to see that a run went quiet.
namespace platform {
namespace tuning {

void answerOpened();
void answerEnded();
int openAnswers();

} // namespace tuning
} // namespace platform
