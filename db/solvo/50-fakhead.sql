/* ======================================================================
   Invoice headers
   FAKHEAD: the headers of Solvo's sales and purchase documents (invoices,
   bills, receipts, corrections, returns); Solvo numbers this table 4
   (IMPEKSP.IDTABELI).  IDTYPU is 1 for a purchase and 2 for a sale;
   NUMER_STR is the document's full number, NUMER its sequence number and
   SUFIX the abbreviation of its kind ("FS", "KFZ", "PA", ...).
   DATADOKUMENTU is the issue date with its time (dialect 1: DATE holds
   both).  NAZWA, NIP, KOD, ADRES, MIASTO and PANSTWO are the payer's data
   as the document shows them, ODBIORCA... the receiver's; they stay with
   the document when the customer changes later.  IDKONTRAHENTA,
   IDODBIORCY, IDMAGAZYNU (a SLOWNIK warehouse entry) and IDFAKTURYKOR
   (the invoice a correction corrects) are NULL when unknown, never -1: a
   -1 would read as a customer that no longer exists.  NETTO, VAT and
   WPLATA (the part paid) carry the sign of the document: negative for
   returns and for corrections that lower the value.

   SP_IMPORTUJFAKHEAD takes one document of an import and answers with
   the Solvo id (OID) and an outcome (OAKCJA):
     0  added: a new invoice and its IMPEKSP link;
     1  the linked invoice already holds these values;
     2  updated: the linked invoice differed, or an invoice entered in
        Solvo by hand was taken over (linked and updated);
     5  no link yet and several unlinked invoices of the branch carry this
        number and type (refused, OID -1: a user has to remove the
        duplicates first).
   USUNFAKTURE removes one invoice with what hangs on it, its lines
   and payments included.  SP_USUNFAKTURYUSUNIETYCHKONTR removes, through
   it, the imported invoices of the customers deleted in Solvo, lines and
   all.

   The links of an invoice (IMPEKSP rows of table 4) carry the invoice's
   own branch, whoever writes them and however the invoice changes
   branch later: the two triggers at the end of this file keep them
   equal.  The removal of invoices deleted at the source reads a branch's
   invoices by "WHERE IDODDZIALU=:IDODDZIALU" while joining FAKHEAD and
   IMPEKSP, both of which have that column.  A dialect 1 database lets
   the bare name through with a warning (SQL code 204, "Ambiguous field
   name") and takes the column of the first table named, FAKHEAD's; with
   the two columns equal, either reading selects the same invoices, and
   a link never ties an invoice of one branch to the removal of another.
   ====================================================================== */

SET SQL DIALECT 1;

CREATE TABLE FAKHEAD (
  ID                  INTEGER NOT NULL,
  IDODDZIALU          INTEGER,
  IDTYPU              INTEGER,
  IDRODZAJ            INTEGER,
  NUMER               INTEGER,
  NUMER_STR           VARCHAR(30),
  IDSUFIX             INTEGER,
  SUFIX               VARCHAR(10),
  IDETAPU             INTEGER,
  ANULOWANY           INTEGER DEFAULT 0 NOT NULL,
  DATADOKUMENTU       DATE,
  DATASPRZEDAZY       DATE,
  TERMINZAPLATY       DATE,
  /* the payer */
  IDKONTRAHENTA       INTEGER,
  NAZWA               VARCHAR(50),
  NIP                 VARCHAR(20),
  KOD                 VARCHAR(10),
  ADRES               VARCHAR(250),
  PODULICA            VARCHAR(250),
  PODNRDOMU           VARCHAR(10),
  PODNRLOKALU         VARCHAR(10),
  MIASTO              VARCHAR(80),
  PANSTWO             VARCHAR(80),
  /* the receiver */
  IDODBIORCY          INTEGER,
  ODBIORCA            VARCHAR(80),
  ODBIORCANAZWA       VARCHAR(250),
  ODBIORCAADRES       VARCHAR(250),
  ODBIORCAKOD         VARCHAR(10),
  ODBIORCAMIASTO      VARCHAR(80),
  /* who issued it, where from, what it refers to */
  SPRZEDAWCA          VARCHAR(121),
  IDMAGAZYNU          INTEGER,
  DOKUMENT            VARCHAR(80),
  IDFAKTURYKOR        INTEGER,
  NUMERSTRKOR         VARCHAR(30),
  NUMERKSEF           VARCHAR(50),
  /* amounts and payment */
  NETTO               DOUBLE PRECISION,
  VAT                 DOUBLE PRECISION,
  WPLATA              DOUBLE PRECISION,
  ZAOKRAGL            DOUBLE PRECISION,
  WARTOPAKWYD         DOUBLE PRECISION,
  WARTOPAKZWR         DOUBLE PRECISION,
  RABATNETTO          DOUBLE PRECISION,
  RABATVAT            DOUBLE PRECISION,
  RABATOPIS           VARCHAR(250),
  IDPLATNOSCI         INTEGER,
  PLATNOSC            VARCHAR(80),
  FAKTURAOPIS         VARCHAR(250),
  /* exchange with other systems: EXXID the partner system's id of the
     document, SYNC 1 for a document that came from a synchronisation */
  EXXID               INTEGER,
  EXXLOGIN            VARCHAR(30),
  STATUS              INTEGER,
  SYNC                SMALLINT,
  IDKONFIMPORT        INTEGER,
  IDOPERATORA         INTEGER,
  DATAWPISU           DATE,
  IDMODYFIKUJACEGO    INTEGER,
  DATAMODYFIKACJI     DATE,
  CONSTRAINT PK_FAKHEAD PRIMARY KEY (ID)
);

/* An unlinked invoice is matched by branch, number text and type. */
CREATE INDEX IX_FAKHEAD_NUMER ON FAKHEAD (IDODDZIALU, NUMER_STR, IDTYPU);
/* The invoices of a customer (removal of deleted customers' invoices). */
CREATE INDEX IX_FAKHEAD_KONTRAHENT ON FAKHEAD (IDKONTRAHENTA);
/* The removal of invoices deleted at the source reads a branch's
   invoices outside a date range, and month by month through the year of
   the document date, which only an index on that very expression serves. */
CREATE INDEX IX_FAKHEAD_ODDZIAL_DATA ON FAKHEAD (IDODDZIALU, DATADOKUMENTU);
CREATE INDEX IX_FAKHEAD_ROK ON FAKHEAD COMPUTED BY (EXTRACT(YEAR FROM DATADOKUMENTU));

CREATE GENERATOR GEN_FAKHEAD;

/* The invoices whose paid amount (WPLATA) the source has given during the
   current run of this attachment: the invoice import marks every invoice
   it accepts, the payment import every invoice whose paid amount it
   sends.  The removal of a payment deleted at the source (SP_USUNWPLATE)
   takes the payment off the paid amount of an invoice not marked, whose
   figure still counts it; a marked invoice already holds the source's
   figure of this run, which no longer does.  A run starts with no marks:
   the before-hook of the invoice import, the first thing a run that
   imports invoices asks, clears them.  The rows live with the attachment
   and are seen by it alone, so two runs on two attachments keep their
   own. */
CREATE GLOBAL TEMPORARY TABLE WPLATAPRZEBIEGU (
  IDFAKHEAD           INTEGER NOT NULL,
  CONSTRAINT PK_WPLATAPRZEBIEGU PRIMARY KEY (IDFAKHEAD)
) ON COMMIT PRESERVE ROWS;

SET TERM ^ ;

/*
  The hooks of the invoice import (see solvo.sql, HAKI_IMPORTU).  The
  before-hook also starts the run's record of the paid amounts the source
  gives (WPLATAPRZEBIEGU), whatever it answers.
*/
CREATE OR ALTER PROCEDURE SP_ON_BEFORE_I_FAKHEAD (
  AIDKONFIMPORT INTEGER)
RETURNS (
  ORESULT  INTEGER,
  OMESSAGE VARCHAR(255))
AS
BEGIN
  DELETE FROM WPLATAPRZEBIEGU;
  ORESULT = 0;
  OMESSAGE = '';
  SELECT FIRST 1 ORESULT, COALESCE(OMESSAGE, '') FROM HAKI_IMPORTU
  WHERE NAZWAPROCEDURY = 'SP_ON_BEFORE_I_FAKHEAD'
    AND (IDKONFIMPORT = :AIDKONFIMPORT OR IDKONFIMPORT IS NULL)
  ORDER BY IDKONFIMPORT NULLS LAST
  INTO :ORESULT, :OMESSAGE;
  SUSPEND;
END^

CREATE OR ALTER PROCEDURE SP_ON_AFTER_I_FAKHEAD (
  AIDKONFIMPORT INTEGER)
RETURNS (
  ORESULT  INTEGER,
  OMESSAGE VARCHAR(255))
AS
BEGIN
  ORESULT = 0;
  OMESSAGE = '';
  SELECT FIRST 1 ORESULT, COALESCE(OMESSAGE, '') FROM HAKI_IMPORTU
  WHERE NAZWAPROCEDURY = 'SP_ON_AFTER_I_FAKHEAD'
    AND (IDKONFIMPORT = :AIDKONFIMPORT OR IDKONFIMPORT IS NULL)
  ORDER BY IDKONFIMPORT NULLS LAST
  INTO :ORESULT, :OMESSAGE;
  SUSPEND;
END^

/*
  Removes one invoice: its IMPEKSP links and the header.  Deleting the
  header deletes the invoice's lines (FAKDETAIL, table 3) and payments
  (FAKWPLATY, table 5) too, and with each of them its own link: the
  foreign keys and triggers of 60-fakdetail.sql and 70-fakwplaty.sql,
  which load after this file, do it for every way an invoice is deleted.
  A table that only points to an invoice (a warehouse document issued
  for it) lets go of it through its own key, declared with that table.
  An unknown id removes nothing and is not an error.
*/
CREATE OR ALTER PROCEDURE USUNFAKTURE (
  ID INTEGER)
AS
BEGIN
  DELETE FROM IMPEKSP WHERE IDTABELI = 4 AND IDLICZ = :ID;
  DELETE FROM FAKHEAD WHERE ID = :ID;
END^

/*
  Removes, through USUNFAKTURE, every imported invoice (one with an
  IMPEKSP link of table 4, from any source) whose customer is marked
  deleted (KONTRAHENT.USUNIETY = 1) or no longer exists; OILOSC is the
  number removed.  Invoices without a customer stay: they never had one
  to lose.  Invoices entered in Solvo by hand stay: they are the users'.
*/
CREATE OR ALTER PROCEDURE SP_USUNFAKTURYUSUNIETYCHKONTR
RETURNS (
  OILOSC INTEGER)
AS
DECLARE VARIABLE VID INTEGER;
BEGIN
  OILOSC = 0;
  /* A customer that no longer exists leaves no row to start from, so
     this reads every invoice and looks its customer up by key; it runs
     once per import, before the invoice headers.  Deleting the current
     row of the cursor's own table is safe: the cursor never comes back to
     a row it has passed. */
  FOR SELECT F.ID
        FROM FAKHEAD F
        LEFT JOIN KONTRAHENT K ON K.ID = F.IDKONTRAHENTA
       WHERE F.IDKONTRAHENTA IS NOT NULL
         AND (K.ID IS NULL OR K.USUNIETY = 1)
         AND EXISTS (SELECT 1 FROM IMPEKSP I
                      WHERE I.IDTABELI = 4 AND I.IDLICZ = F.ID)
        INTO :VID
  DO
  BEGIN
    EXECUTE PROCEDURE USUNFAKTURE (:VID);
    OILOSC = OILOSC + 1;
  END
END^

/*
  One document of an import (source system AIDSYSTEM, source id
  AIDFAKTURYZEW, source version AWERSJAZRODLA), for the branch
  AIDODDZIALU.

  Finding the invoice:
    1. its IMPEKSP link from an earlier import, when the linked invoice
       still exists;
    2. otherwise the one invoice of the branch with the same number text
       (ANUMER_STR, not empty) and type that no document of this source and
       version is linked to yet: an invoice a user entered by hand before
       the import took over.  Several such invoices give 5; an invoice
       linked already belongs to another source document, so two source
       documents never meet in one invoice.
    3. otherwise a new invoice.
  An invoice found is rewritten with the incoming values: the source is
  the master of its documents.  Only a difference counts as an update, so
  that a rerun over unchanged documents answers 1 and writes nothing; the
  entry time ADATAWPISU, new at every call, is kept from the first import.

  The payer: AIDKONTRAHENTA, or when that is -1 the customer that the
  link of AIDKONTRAHENTZEW (table AIDTABELIKONTRAHENT) names, NULL when
  neither is known; the receiver likewise from AIDODBIORCY and
  AIDODBIORCYZEW.  The corrected invoice of a correction: AIDFAKTURYKOR,
  or the invoice that the link of AIDFAKTURYKORZEW names; its number fills
  an empty ANUMERSTRKOR.  The importer sends -1 for an unknown warehouse,
  suffix and stage; they are stored as NULL.

  A new invoice is written in the name of AIDOPERATORA; a changed one
  records it as its modifier.  The issuer's name stays in SPRZEDAWCA.
  The options (AOPCJE_...) repeat the configuration for procedures that
  find or update the customer or the operator themselves: the importer has
  imported the customer with them before this call, and the invoice keeps
  the issuer as a name, so they are accepted and not used here.
  AIDOPERATORA and AIDODDZIALU arrive as floating-point numbers holding
  whole values.
*/
CREATE OR ALTER PROCEDURE SP_IMPORTUJFAKHEAD (
  AIDSYSTEM                        SMALLINT,
  AIDOPERATORA                     DOUBLE PRECISION,
  AIDODDZIALU                      DOUBLE PRECISION,
  AIDTABELIKONTRAHENT              INTEGER,
  AIDTABELIKONTRAHENTZEW           INTEGER,
  AIDKONTRAHENTZEW                 VARCHAR(100),
  AIDKONTRAHENTA                   INTEGER,
  AIDTABELIFAKTURY                 INTEGER,
  AIDTABELIFAKTURYZEW              INTEGER,
  AIDFAKTURYZEW                    VARCHAR(100),
  ANUMERDOKZEW                     VARCHAR(50),
  AWERSJAZRODLA                    INTEGER,
  AIDFAKTURYKORZEW                 VARCHAR(100),
  AIDRODZAJ                        INTEGER,
  ASPRZEDAWCA                      VARCHAR(121),
  AIDODBIORCYZEW                   VARCHAR(100),
  AIDODBIORCY                      INTEGER,
  AODBIORCA                        VARCHAR(80),
  AIDTYPU                          INTEGER,
  ANUMER                           INTEGER,
  AIDSUFIX                         INTEGER,
  AIDETAPU                         INTEGER,
  AIDPLATNOSCI                     INTEGER,
  AANULOWANY                       INTEGER,
  ASUFIX                           VARCHAR(10),
  ANAZWA                           VARCHAR(50),
  ANIP                             VARCHAR(20),
  AKOD                             VARCHAR(10),
  ANUMER_STR                       VARCHAR(30),
  APODULICA                        VARCHAR(250),
  APODNRDOMU                       VARCHAR(10),
  APODNRLOKALU                     VARCHAR(10),
  AADRES                           VARCHAR(250),
  AMIASTO                          VARCHAR(80),
  APANSTWO                         VARCHAR(80),
  APLATNOSC                        VARCHAR(80),
  ADOKUMENT                        VARCHAR(80),
  ANETTO                           DOUBLE PRECISION,
  AVAT                             DOUBLE PRECISION,
  AWPLATA                          DOUBLE PRECISION,
  AZAOKRAGL                        DOUBLE PRECISION,
  ADATADOKUMENTU                   DATE,
  ADATASPRZEDAZY                   DATE,
  ATERMINZAPLATY                   DATE,
  ADATAWPISU                       DATE,
  ARABATNETTO                      DOUBLE PRECISION,
  ARABATVAT                        DOUBLE PRECISION,
  ARABATOPIS                       VARCHAR(250),
  AEXXID                           INTEGER,
  AEXXLOGIN                        VARCHAR(30),
  ASTATUS                          INTEGER,
  ASYNC                            INTEGER,
  AFAKTURAOPIS                     VARCHAR(250),
  AODBIORCANAZWA                   VARCHAR(250),
  AODBIORCAADRES                   VARCHAR(250),
  AODBIORCAKOD                     VARCHAR(10),
  AODBIORCAMIASTO                  VARCHAR(80),
  AOPCJE_KONTRAHENCIWSZYSTKIEDANE  SMALLINT,
  AOPCJE_KONTRAHENCIDANETELEADR    SMALLINT,
  AOPCJE_KONTRAHENCILIMITKREDYTU   SMALLINT,
  AOPCJE_KONTRAHENCIMANAGER        SMALLINT,
  AOPCJE_KONTRAHENCINIPREGON       SMALLINT,
  AOPCJE_KONTRAHENCIODDZIALY       SMALLINT,
  AOPCJE_SZUKACNIPSKROT            INTEGER,
  AOPCJE_SZUKACNIP                 INTEGER,
  AOPCJE_SZUKACSKROT               INTEGER,
  AOPCJE_SZUKACNAZWA               INTEGER,
  AOPCJE_FAKTURYOPERATORNAZWA      SMALLINT,
  AWARTOPAKWYD                     DOUBLE PRECISION,
  AWARTOPAKZWR                     DOUBLE PRECISION,
  AIDKONFIMPORT                    INTEGER,
  AIDMAGAZYNU                      INTEGER,
  AIDFAKTURYKOR                    INTEGER,
  ANUMERSTRKOR                     VARCHAR(30),
  ANUMERKSEF                       VARCHAR(50))
RETURNS (
  OID                              INTEGER,
  OAKCJA                           INTEGER)
AS
DECLARE VARIABLE VID INTEGER;
DECLARE VARIABLE VIDIMPEKSP INTEGER;
DECLARE VARIABLE VLICZBA INTEGER;
DECLARE VARIABLE VPRZEJETA SMALLINT;
DECLARE VARIABLE VODDZIAL INTEGER;
DECLARE VARIABLE VOPERATOR INTEGER;
DECLARE VARIABLE VKONTRAHENT INTEGER;
DECLARE VARIABLE VODBIORCA INTEGER;
DECLARE VARIABLE VKOREKTA INTEGER;
DECLARE VARIABLE VNUMERSTRKOR VARCHAR(30);
DECLARE VARIABLE VMAGAZYN INTEGER;
DECLARE VARIABLE VSUFIX INTEGER;
DECLARE VARIABLE VETAP INTEGER;
BEGIN
  OID = -1;
  OAKCJA = NULL;
  VPRZEJETA = 0;
  VODDZIAL = CAST(AIDODDZIALU AS INTEGER);
  VOPERATOR = CAST(AIDOPERATORA AS INTEGER);
  VMAGAZYN = IIF(AIDMAGAZYNU > 0, AIDMAGAZYNU, NULL);
  VSUFIX = IIF(AIDSUFIX > 0, AIDSUFIX, NULL);
  VETAP = IIF(AIDETAPU > 0, AIDETAPU, NULL);

  /* The payer, the receiver and the corrected invoice: given, or known by
     the link of an earlier import. */
  VKONTRAHENT = IIF(AIDKONTRAHENTA > 0, AIDKONTRAHENTA, NULL);
  IF (VKONTRAHENT IS NULL AND TRIM(COALESCE(AIDKONTRAHENTZEW, '')) <> '') THEN
    SELECT FIRST 1 I.IDLICZ FROM IMPEKSP I
     WHERE I.IDSYSTEMOUT = :AIDSYSTEM
       AND I.IDTABELI = :AIDTABELIKONTRAHENT
       AND I.IDOUT = :AIDKONTRAHENTZEW
       AND I.WERSJAZRODLA = :AWERSJAZRODLA
     ORDER BY I.IDIMPEKSP + 0
      INTO :VKONTRAHENT;

  VODBIORCA = IIF(AIDODBIORCY > 0, AIDODBIORCY, NULL);
  IF (VODBIORCA IS NULL AND TRIM(COALESCE(AIDODBIORCYZEW, '')) <> '') THEN
    SELECT FIRST 1 I.IDLICZ FROM IMPEKSP I
     WHERE I.IDSYSTEMOUT = :AIDSYSTEM
       AND I.IDTABELI = :AIDTABELIKONTRAHENT
       AND I.IDOUT = :AIDODBIORCYZEW
       AND I.WERSJAZRODLA = :AWERSJAZRODLA
     ORDER BY I.IDIMPEKSP + 0
      INTO :VODBIORCA;

  VKOREKTA = IIF(AIDFAKTURYKOR > 0, AIDFAKTURYKOR, NULL);
  IF (VKOREKTA IS NULL AND TRIM(COALESCE(AIDFAKTURYKORZEW, '')) <> '') THEN
    SELECT FIRST 1 I.IDLICZ FROM IMPEKSP I
     WHERE I.IDSYSTEMOUT = :AIDSYSTEM
       AND I.IDTABELI = :AIDTABELIFAKTURY
       AND I.IDOUT = :AIDFAKTURYKORZEW
       AND I.WERSJAZRODLA = :AWERSJAZRODLA
       AND EXISTS (SELECT 1 FROM FAKHEAD F WHERE F.ID = I.IDLICZ)
     ORDER BY I.IDIMPEKSP + 0
      INTO :VKOREKTA;
  VNUMERSTRKOR = ANUMERSTRKOR;
  IF (COALESCE(VNUMERSTRKOR, '') = '' AND VKOREKTA IS NOT NULL) THEN
    SELECT NUMER_STR FROM FAKHEAD WHERE ID = :VKOREKTA INTO :VNUMERSTRKOR;

  /* 1. The link of an earlier import. */
  SELECT FIRST 1 I.IDIMPEKSP, F.ID
    FROM IMPEKSP I
    LEFT JOIN FAKHEAD F ON F.ID = I.IDLICZ
   WHERE I.IDSYSTEMOUT = :AIDSYSTEM
     AND I.IDTABELI = :AIDTABELIFAKTURY
     AND I.IDOUT = :AIDFAKTURYZEW
     AND I.WERSJAZRODLA = :AWERSJAZRODLA
   /* "+ 0": the few matches of the index are sorted; a plain IDIMPEKSP
      would walk the whole primary key in order, a cost that grows with
      every import. */
   ORDER BY I.IDIMPEKSP + 0
    INTO :VIDIMPEKSP, :VID;

  /* 2. No invoice yet: one entered by hand under the same number. */
  IF (VID IS NULL AND TRIM(COALESCE(ANUMER_STR, '')) <> '') THEN
  BEGIN
    SELECT COUNT(*), MIN(F.ID) FROM FAKHEAD F
     WHERE F.IDODDZIALU = :VODDZIAL
       AND F.NUMER_STR = :ANUMER_STR
       AND F.IDTYPU = :AIDTYPU
       AND NOT EXISTS (SELECT 1 FROM IMPEKSP I
                        WHERE I.IDTABELI = :AIDTABELIFAKTURY
                          AND I.IDLICZ = F.ID
                          AND I.IDSYSTEMOUT = :AIDSYSTEM
                          AND I.WERSJAZRODLA = :AWERSJAZRODLA)
      INTO :VLICZBA, :VID;
    IF (VLICZBA > 1) THEN
    BEGIN
      OID = -1;
      OAKCJA = 5;
      EXIT;
    END
    IF (VID IS NOT NULL) THEN
      VPRZEJETA = 1;
  END

  IF (VID IS NULL) THEN
  BEGIN
    /* 3. A new invoice. */
    VID = GEN_ID(GEN_FAKHEAD, 1);
    INSERT INTO FAKHEAD (
      ID, IDODDZIALU, IDTYPU, IDRODZAJ, NUMER, NUMER_STR, IDSUFIX, SUFIX, IDETAPU,
      ANULOWANY, DATADOKUMENTU, DATASPRZEDAZY, TERMINZAPLATY,
      IDKONTRAHENTA, NAZWA, NIP, KOD, ADRES, PODULICA, PODNRDOMU, PODNRLOKALU,
      MIASTO, PANSTWO,
      IDODBIORCY, ODBIORCA, ODBIORCANAZWA, ODBIORCAADRES, ODBIORCAKOD, ODBIORCAMIASTO,
      SPRZEDAWCA, IDMAGAZYNU, DOKUMENT, IDFAKTURYKOR, NUMERSTRKOR, NUMERKSEF,
      NETTO, VAT, WPLATA, ZAOKRAGL, WARTOPAKWYD, WARTOPAKZWR, RABATNETTO, RABATVAT,
      RABATOPIS, IDPLATNOSCI, PLATNOSC, FAKTURAOPIS,
      EXXID, EXXLOGIN, STATUS, SYNC, IDKONFIMPORT, IDOPERATORA, DATAWPISU)
    VALUES (
      :VID, :VODDZIAL, :AIDTYPU, :AIDRODZAJ, :ANUMER, :ANUMER_STR, :VSUFIX, :ASUFIX, :VETAP,
      COALESCE(:AANULOWANY, 0), :ADATADOKUMENTU, :ADATASPRZEDAZY, :ATERMINZAPLATY,
      :VKONTRAHENT, :ANAZWA, :ANIP, :AKOD, :AADRES, :APODULICA, :APODNRDOMU, :APODNRLOKALU,
      :AMIASTO, :APANSTWO,
      :VODBIORCA, :AODBIORCA, :AODBIORCANAZWA, :AODBIORCAADRES, :AODBIORCAKOD, :AODBIORCAMIASTO,
      :ASPRZEDAWCA, :VMAGAZYN, :ADOKUMENT, :VKOREKTA, :VNUMERSTRKOR, :ANUMERKSEF,
      :ANETTO, :AVAT, :AWPLATA, :AZAOKRAGL, :AWARTOPAKWYD, :AWARTOPAKZWR, :ARABATNETTO, :ARABATVAT,
      :ARABATOPIS, :AIDPLATNOSCI, :APLATNOSC, :AFAKTURAOPIS,
      :AEXXID, :AEXXLOGIN, :ASTATUS, :ASYNC, :AIDKONFIMPORT,
      :VOPERATOR, COALESCE(:ADATAWPISU, CURRENT_TIMESTAMP));
    OAKCJA = 0;
  END
  ELSE
  BEGIN
    /* 4. An invoice found: it takes the incoming values when any differs. */
    UPDATE FAKHEAD SET
      IDODDZIALU = :VODDZIAL, IDTYPU = :AIDTYPU, IDRODZAJ = :AIDRODZAJ,
      NUMER = :ANUMER, NUMER_STR = :ANUMER_STR, IDSUFIX = :VSUFIX, SUFIX = :ASUFIX,
      IDETAPU = :VETAP, ANULOWANY = COALESCE(:AANULOWANY, 0),
      DATADOKUMENTU = :ADATADOKUMENTU, DATASPRZEDAZY = :ADATASPRZEDAZY,
      TERMINZAPLATY = :ATERMINZAPLATY,
      IDKONTRAHENTA = :VKONTRAHENT, NAZWA = :ANAZWA, NIP = :ANIP, KOD = :AKOD,
      ADRES = :AADRES, PODULICA = :APODULICA, PODNRDOMU = :APODNRDOMU,
      PODNRLOKALU = :APODNRLOKALU, MIASTO = :AMIASTO, PANSTWO = :APANSTWO,
      IDODBIORCY = :VODBIORCA, ODBIORCA = :AODBIORCA, ODBIORCANAZWA = :AODBIORCANAZWA,
      ODBIORCAADRES = :AODBIORCAADRES, ODBIORCAKOD = :AODBIORCAKOD,
      ODBIORCAMIASTO = :AODBIORCAMIASTO,
      SPRZEDAWCA = :ASPRZEDAWCA, IDMAGAZYNU = :VMAGAZYN, DOKUMENT = :ADOKUMENT,
      IDFAKTURYKOR = :VKOREKTA, NUMERSTRKOR = :VNUMERSTRKOR, NUMERKSEF = :ANUMERKSEF,
      NETTO = :ANETTO, VAT = :AVAT, WPLATA = :AWPLATA, ZAOKRAGL = :AZAOKRAGL,
      WARTOPAKWYD = :AWARTOPAKWYD, WARTOPAKZWR = :AWARTOPAKZWR,
      RABATNETTO = :ARABATNETTO, RABATVAT = :ARABATVAT, RABATOPIS = :ARABATOPIS,
      IDPLATNOSCI = :AIDPLATNOSCI, PLATNOSC = :APLATNOSC, FAKTURAOPIS = :AFAKTURAOPIS,
      EXXID = :AEXXID, EXXLOGIN = :AEXXLOGIN, STATUS = :ASTATUS, SYNC = :ASYNC,
      IDMODYFIKUJACEGO = :VOPERATOR, DATAMODYFIKACJI = CURRENT_TIMESTAMP
    WHERE ID = :VID
      AND (   IDODDZIALU IS DISTINCT FROM :VODDZIAL
           OR IDTYPU IS DISTINCT FROM :AIDTYPU
           OR IDRODZAJ IS DISTINCT FROM :AIDRODZAJ
           OR NUMER IS DISTINCT FROM :ANUMER
           OR NUMER_STR IS DISTINCT FROM :ANUMER_STR
           OR IDSUFIX IS DISTINCT FROM :VSUFIX
           OR SUFIX IS DISTINCT FROM :ASUFIX
           OR IDETAPU IS DISTINCT FROM :VETAP
           OR ANULOWANY IS DISTINCT FROM COALESCE(:AANULOWANY, 0)
           OR DATADOKUMENTU IS DISTINCT FROM :ADATADOKUMENTU
           OR DATASPRZEDAZY IS DISTINCT FROM :ADATASPRZEDAZY
           OR TERMINZAPLATY IS DISTINCT FROM :ATERMINZAPLATY
           OR IDKONTRAHENTA IS DISTINCT FROM :VKONTRAHENT
           OR NAZWA IS DISTINCT FROM :ANAZWA
           OR NIP IS DISTINCT FROM :ANIP
           OR KOD IS DISTINCT FROM :AKOD
           OR ADRES IS DISTINCT FROM :AADRES
           OR PODULICA IS DISTINCT FROM :APODULICA
           OR PODNRDOMU IS DISTINCT FROM :APODNRDOMU
           OR PODNRLOKALU IS DISTINCT FROM :APODNRLOKALU
           OR MIASTO IS DISTINCT FROM :AMIASTO
           OR PANSTWO IS DISTINCT FROM :APANSTWO
           OR IDODBIORCY IS DISTINCT FROM :VODBIORCA
           OR ODBIORCA IS DISTINCT FROM :AODBIORCA
           OR ODBIORCANAZWA IS DISTINCT FROM :AODBIORCANAZWA
           OR ODBIORCAADRES IS DISTINCT FROM :AODBIORCAADRES
           OR ODBIORCAKOD IS DISTINCT FROM :AODBIORCAKOD
           OR ODBIORCAMIASTO IS DISTINCT FROM :AODBIORCAMIASTO
           OR SPRZEDAWCA IS DISTINCT FROM :ASPRZEDAWCA
           OR IDMAGAZYNU IS DISTINCT FROM :VMAGAZYN
           OR DOKUMENT IS DISTINCT FROM :ADOKUMENT
           OR IDFAKTURYKOR IS DISTINCT FROM :VKOREKTA
           OR NUMERSTRKOR IS DISTINCT FROM :VNUMERSTRKOR
           OR NUMERKSEF IS DISTINCT FROM :ANUMERKSEF
           OR NETTO IS DISTINCT FROM :ANETTO
           OR VAT IS DISTINCT FROM :AVAT
           OR WPLATA IS DISTINCT FROM :AWPLATA
           OR ZAOKRAGL IS DISTINCT FROM :AZAOKRAGL
           OR WARTOPAKWYD IS DISTINCT FROM :AWARTOPAKWYD
           OR WARTOPAKZWR IS DISTINCT FROM :AWARTOPAKZWR
           OR RABATNETTO IS DISTINCT FROM :ARABATNETTO
           OR RABATVAT IS DISTINCT FROM :ARABATVAT
           OR RABATOPIS IS DISTINCT FROM :ARABATOPIS
           OR IDPLATNOSCI IS DISTINCT FROM :AIDPLATNOSCI
           OR PLATNOSC IS DISTINCT FROM :APLATNOSC
           OR FAKTURAOPIS IS DISTINCT FROM :AFAKTURAOPIS
           OR EXXID IS DISTINCT FROM :AEXXID
           OR EXXLOGIN IS DISTINCT FROM :AEXXLOGIN
           OR STATUS IS DISTINCT FROM :ASTATUS
           OR SYNC IS DISTINCT FROM :ASYNC);
    /* An invoice taken over changes by its new link alone. */
    OAKCJA = IIF(ROW_COUNT > 0 OR VPRZEJETA = 1, 2, 1);
  END

  /* 5. The link: new, repointed to an invoice added in place of a lost
        one, or kept; its NUMERDOK follows the source's number. */
  IF (VIDIMPEKSP IS NULL) THEN
    INSERT INTO IMPEKSP (IDIMPEKSP, IDLICZ, IDTABELI, IDOUT, IDSYSTEMOUT,
                         WERSJAZRODLA, NUMERDOK, IDODDZIALU, DATAWPISU)
    VALUES (GEN_ID(IDIMPEKSP_ID, 1), :VID, :AIDTABELIFAKTURY, :AIDFAKTURYZEW,
            :AIDSYSTEM, :AWERSJAZRODLA, :ANUMERDOKZEW, :VODDZIAL, CURRENT_TIMESTAMP);
  ELSE
    UPDATE IMPEKSP SET IDLICZ = :VID, NUMERDOK = :ANUMERDOKZEW
     WHERE IDIMPEKSP = :VIDIMPEKSP
       AND (IDLICZ IS DISTINCT FROM :VID OR NUMERDOK IS DISTINCT FROM :ANUMERDOKZEW);

  /* 6. Its paid amount is the source's figure of this run. */
  UPDATE OR INSERT INTO WPLATAPRZEBIEGU (IDFAKHEAD) VALUES (:VID) MATCHING (IDFAKHEAD);

  OID = VID;
END^

/*
  A link of an invoice takes the invoice's branch as it is written (a
  link written before its invoice keeps the branch it was given), and
  follows the invoice when the invoice moves to another branch.
*/
CREATE OR ALTER TRIGGER IMPEKSP_ODDZIALFAKTURY FOR IMPEKSP
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE VODDZIAL INTEGER;
BEGIN
  IF (NEW.IDTABELI = 4) THEN
  BEGIN
    SELECT IDODDZIALU FROM FAKHEAD WHERE ID = NEW.IDLICZ INTO :VODDZIAL;
    IF (ROW_COUNT > 0) THEN
      NEW.IDODDZIALU = VODDZIAL;
  END
END^

CREATE OR ALTER TRIGGER FAKHEAD_ODDZIALPOWIAZAN FOR FAKHEAD
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (NEW.IDODDZIALU IS DISTINCT FROM OLD.IDODDZIALU) THEN
    UPDATE IMPEKSP SET IDODDZIALU = NEW.IDODDZIALU
     WHERE IDTABELI = 4 AND IDLICZ = NEW.ID;
END^

SET TERM ; ^

GRANT SELECT ON FAKHEAD TO TRIGGER IMPEKSP_ODDZIALFAKTURY;
GRANT SELECT, UPDATE ON IMPEKSP TO TRIGGER FAKHEAD_ODDZIALPOWIAZAN;

GRANT SELECT, DELETE ON FAKHEAD TO PROCEDURE USUNFAKTURE;
GRANT SELECT, DELETE ON IMPEKSP TO PROCEDURE USUNFAKTURE;

GRANT SELECT ON FAKHEAD TO PROCEDURE SP_USUNFAKTURYUSUNIETYCHKONTR;
GRANT SELECT ON KONTRAHENT TO PROCEDURE SP_USUNFAKTURYUSUNIETYCHKONTR;
GRANT SELECT ON IMPEKSP TO PROCEDURE SP_USUNFAKTURYUSUNIETYCHKONTR;
GRANT EXECUTE ON PROCEDURE USUNFAKTURE TO PROCEDURE SP_USUNFAKTURYUSUNIETYCHKONTR;

GRANT SELECT, DELETE ON WPLATAPRZEBIEGU TO PROCEDURE SP_ON_BEFORE_I_FAKHEAD;
GRANT SELECT ON HAKI_IMPORTU TO PROCEDURE SP_ON_BEFORE_I_FAKHEAD;
GRANT SELECT ON HAKI_IMPORTU TO PROCEDURE SP_ON_AFTER_I_FAKHEAD;

GRANT SELECT, INSERT, UPDATE ON WPLATAPRZEBIEGU TO PROCEDURE SP_IMPORTUJFAKHEAD;
GRANT SELECT, INSERT, UPDATE ON FAKHEAD TO PROCEDURE SP_IMPORTUJFAKHEAD;
GRANT SELECT, INSERT, UPDATE ON IMPEKSP TO PROCEDURE SP_IMPORTUJFAKHEAD;
GRANT USAGE ON GENERATOR GEN_FAKHEAD TO PROCEDURE SP_IMPORTUJFAKHEAD;
GRANT USAGE ON GENERATOR IDIMPEKSP_ID TO PROCEDURE SP_IMPORTUJFAKHEAD;

COMMIT;
