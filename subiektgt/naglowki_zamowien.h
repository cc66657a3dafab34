// Order headers: the customer orders of Subiekt GT of the analysis window
// go to SP_IMPORTUJZAMHEAD with their payer, receiver and receiving contact
// person made sure of in Solvo, the invoice that realised them and their
// advance payment. Accepted orders fill the order list of the cache, where
// the order lines find them (TThSubiektImp::ImportujZamHead).
#pragma once

#include <cstdint>
#include <string>

#include "importcore/parametry_procedury.h"
#include "platform/firebird/stored_proc.h"
#include "platform/time/datetime.h"

// One order's inputs of SP_IMPORTUJZAMHEAD; a field is named by the
// parameter it feeds. The defaults are the starting values.
struct TZamHead {
  std::int32_t AIDKONFIMPORT = -1;
  std::int32_t AIDTABELIZAMOWIENIA = 52;
  std::int32_t AIDTABELIZAMOWIENIAZEW = 52;
  std::int32_t AIDTABELIKONTRAHENT = 25;
  std::int32_t AIDTABELIKONTRAHENTZEW = 25;
  std::int32_t AIDTABELIKONTAKTY = 24;
  std::int32_t AIDTABELIKONTAKTYZEW = 24;
  std::int32_t AIDTABELIFAKTURY = 4;
  std::int32_t AIDTABELIFAKTURYZEW = 4;
  std::string AIDZAMOWIENIAZEW;
  std::string ANUMERDOKZEW;
  std::string AIDKONTRAHENTZEW;
  std::int32_t AIDKONTRAHENTA = -1;
  std::string AIDODBIORCYFPPZEW;
  std::int32_t AIDODBIORCYFPP = -1;
  std::string AIDODBIORCYZEW;
  std::int32_t AIDODBIORCY = -1;
  std::string AIDFAKTURYZEW;
  std::int32_t AIDFAKTURY = -1;
  std::string AOPERATOR;
  std::string AOPERATOREXXLOGIN;
  std::int32_t AIDTYPU = -1;
  std::int32_t ANUMER = -1;
  dt::DateTime ADATAPRZYJECIA = 0;
  dt::DateTime ADATAREALIZACJI = 0;
  dt::DateTime ADATAWAZNOSCI = 0;
  std::int32_t AIDETAPU = -1;
  std::int32_t AARC = 0;
  std::int32_t AUSUNIETY = 0;
  dt::DateTime ADATAWPISU = 0;
  std::string AUWAGI;
  std::int32_t AEDIT = 0;
  std::int32_t ASYNC = 1;
  std::int32_t ASTATUS = -1;
  std::string AOPIS;  // sent as a blob, whole
  dt::DateTime ADATAAKCEPTACJI = 0;
  dt::DateTime ATERMINREALIZACJI = 0;
  dt::DateTime ADATAANULACJI = 0;
  std::int32_t ASTAN = -1;
  std::string ANUMEREXX;
  std::int32_t AIDTRANSPORTU = -1;
  std::string ASPEDYCJAMIASTO;
  std::string ASPEDYCJAPANSTWO;
  std::string ASPEDYCJAWOJEWODZTWO;
  std::string ASPEDYCJAKODPOCZTOWY;
  std::string ASPEDYCJAADRES;
  std::string ASPEDYCJAUWAGI;
  std::int32_t AEXXID = -1;
  double AZALICZKA = 0;
  std::int32_t AIDFORMYPLATNOSCI = -1;
  std::int32_t APRIORYTET = 0;
  std::int32_t AILOSCPOZYCJI = 0;
};

// The starting record: the defaults above, ADATAWPISU now.
TZamHead PrzygotujZamHead();

// Upper-cases by the Windows code page, without trimming, the operator,
// the operator's login and the five texts of the shipping address.
TZamHead NormalizujZamHead(TZamHead zamHead);

// SP_IMPORTUJZAMHEAD as the importer calls it: its outputs and its inputs' table.
extern const TOpisProcedury<TZamHead> kProceduraZamHead;

// Sends one order: every input of SP_IMPORTUJZAMHEAD by position, texts cut
// to their widths. Stores OID in `idSolvo` and returns OAKCJA. Starts and
// commits nothing; database errors pass through.
int ZapiszZamHead(fb::StoredProc& IBSPZH, const TZamHead& zamHead, std::int32_t& idSolvo);
