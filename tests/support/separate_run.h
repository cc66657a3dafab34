// An import thread with Solvo and source connections of its own, as another
// importer process would have them: for runs beside a fixture's own, on the
// fixture's databases or on others.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "subiektgt/dm_import_subiekt.h"
#include "subiektgt/th_subiekt_imp.h"
#include "targetdb/dm_zq.h"
#include "tests/support/recording_channel.h"
#include "tests/support/solvo_test_db.h"

namespace testing_support {

class SeparateRun {
 public:
  // A thread for operation `operacja` on Solvo `baza`, with settings
  // `opcje` copied in and the source connected, as START leaves them.
  SeparateRun(SolvoTestDb& baza, const TOpcjeGImp& opcje, int operacja)
      : zq_(std::make_unique<TDMZQ>(TNazwaBazy{"localhost:", baza.Directory() + "/", "crm.fdb"})) {
    zq_->DataModuleCreate();
    dm_ = std::make_unique<TDMImportSubiekt>(zq_->BazaDanych);
    auto kanal = std::make_unique<RecordingChannel>();
    kanal_ = kanal.get();
    watek_ = std::make_unique<TThSubiektImp>(operacja, std::move(kanal), *zq_, *dm_);
    watek_->Opcje = opcje;
    watek_->IdOddzialu = opcje.IdOddzialu;
    std::string blad;
    EXPECT_TRUE(dm_->PolaczZSubiektem(opcje, blad, {})) << blad;
  }

  TThSubiektImp& Watek() { return *watek_; }
  RecordingChannel& Kanal() { return *kanal_; }
  TDMZQ& Zq() { return *zq_; }

 private:
  std::unique_ptr<TDMZQ> zq_;
  std::unique_ptr<TDMImportSubiekt> dm_;
  RecordingChannel* kanal_ = nullptr;
  std::unique_ptr<TThSubiektImp> watek_;
};

}  // namespace testing_support
