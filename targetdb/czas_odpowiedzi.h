// How long the Solvo connection waits for the server before it gives up.
//
// A call of an import procedure takes milliseconds and a large commit a few
// seconds; a call that has had no answer for minutes waits on something that
// will not come: a lock nobody releases, or a link whose peer has gone
// silent. Such a call is cancelled, and the connection cut when the cancel
// goes unanswered too (fb::Database), so that the run ends with an error
// instead of hanging.
#pragma once

#include <chrono>

// The answer limit: 10 minutes, or the whole number of seconds in
// SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_SOLVO (dt::LimitSeconds; anything else is
// ignored).
std::chrono::milliseconds CzasOdpowiedziSolvo();
// The same from the variable's text (null: not set).
std::chrono::milliseconds CzasOdpowiedziSolvo(const char* zmienna);
// How long a cancel may go unanswered before the connection is cut: 15 s,
// or the answer limit when that is shorter.
std::chrono::milliseconds CzasNaAnulowanie(std::chrono::milliseconds czasOdpowiedzi);
