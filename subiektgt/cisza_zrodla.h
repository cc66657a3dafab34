// How long a run waits on a Subiekt GT server that says nothing: a source
// whose link has gone silent (a dead network, a server that stopped
// answering) would otherwise hold an unattended run for good. (A TERMINATE
// ends such a wait at once: TDMImportSubiekt::PrzerwijCzekanieNaSubiekta.)
#pragma once

#include <chrono>

// A call on the source (a query's read) that hears nothing for this long
// gives the connection up; a run's longest silent wait is a query that
// sorts or groups a year of documents before its first row.
inline constexpr std::chrono::seconds kLimitCiszyZrodla{300};
// The login to the source.
inline constexpr std::chrono::seconds kLimitLogowaniaZrodla{30};

struct TLimityZrodla {
  std::chrono::seconds cisza = kLimitCiszyZrodla;
  std::chrono::seconds logowanie = kLimitLogowaniaZrodla;
};

// The limits for the connection about to be made: the defaults, unless
// SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_ZRODLA=N (a whole number of seconds as
// dt::LimitSeconds takes it, as the Solvo limit's) sets both to N.
TLimityZrodla LimityZrodla();
// The same from the variable's text (null: not set).
TLimityZrodla LimityZrodla(const char* zmienna);
