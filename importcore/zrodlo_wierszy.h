// The rows of a phase's source query as the phase engine walks them: their
// count is known before the walk.
#pragma once

#include <cstdint>
#include <string>

class TZrodloWierszy {
 public:
  virtual ~TZrodloWierszy() = default;
  // Sets the statement text unless it equals the current one with blanks
  // trimmed, so that a repeated call keeps the prepared statement.
  virtual void UstawTekst(const std::string& sql) = 0;
  // Binds the parameter ID of a one-record statement.
  virtual void UstawId(std::int64_t id) = 0;
  virtual void Otworz() = 0;
  // Fetches every row and returns their count.
  virtual int PobierzWszystkie() = 0;
  // The count of the rows, fetching them first only when the source cannot
  // tell it before they are walked.
  virtual int Policz() { return PobierzWszystkie(); }
  virtual bool Koniec() const = 0;
  virtual void Nastepny() = 0;
  virtual void Zamknij() noexcept = 0;
};
