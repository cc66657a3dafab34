// A phase's source rows read from the Solvo database itself, for the tests
// of the phase engine against the real server: the statement the phase
// gives, walked by the engine as it walks the Subiekt GT rows.
#pragma once

#include <functional>
#include <string>

#include "importcore/zrodlo_wierszy.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"
#include "platform/text/win1250.h"

namespace testing_support {

class TZrodloFirebird final : public TZrodloWierszy {
 public:
  explicit TZrodloFirebird(fb::Database& baza)
      : transakcja_(&baza, fb::EndAction::Rollback), zapytanie_(&baza, &transakcja_) {
    transakcja_.options = fb::TransactionOptions::ReadCommittedNoWait();
  }
  void UstawTekst(const std::string& sql) override {
    if (text::Trim(sql) != text::Trim(zapytanie_.SqlText())) zapytanie_.SetSqlText(sql);
  }
  void UstawId(std::int64_t id) override { zapytanie_.ParamByName("ID").SetInteger(id); }
  void Otworz() override { zapytanie_.Open(); }
  int PobierzWszystkie() override { return zapytanie_.FetchAll(); }
  bool Koniec() const override { return zapytanie_.Eof(); }
  void Nastepny() override {
    const int byl = Id();
    zapytanie_.Next();
    if (poWierszu) poWierszu(byl);
  }
  void Zamknij() noexcept override { zapytanie_.Close(); }
  // The current row's column ID.
  int Id() const { return zapytanie_.FieldByName("ID").AsInteger(); }

  // Runs as the walk leaves the row of this ID, before the next row.
  std::function<void(int id)> poWierszu;

 private:
  fb::Transaction transakcja_;
  fb::Query zapytanie_;
};

}  // namespace testing_support
