/* ======================================================================
   Invoice payments
   FAKWPLATY: the payments made against the documents in FAKHEAD; Solvo
   numbers this table 5 (IMPEKSP.IDTABELI).  IDHEAD is the invoice paid,
   DATAWPLATY the day of the payment and DATADOKUMENTU the issue date of
   the document paid.  KWOTA carries the sign of the document, as
   FAKHEAD.WPLATA does: negative for what a return or a lowering
   correction pays back.  FORMA is the payment form by its number (1 cash,
   3 transfer, 5 other, 6 card, 7 compensation).  NUMER and NUMER_STR are
   the number of the paying record (a cash or bank slip, a card payment),
   OPIS its title, OPERATOR who issued it.  IDTYPU is 1 for a purchase, 2
   for a sale, 0 when the payment came with no document of its own.
   IDTABELIOUT is the side of the source settlement the payment was read
   from (see below); 0 for a payment entered in Solvo.

   SP_IMPORTUJFAKWPLATY takes one settlement of an import and answers
   with the Solvo id of the payment (OID) and an outcome (OAKCJA):
     0  added: a new payment and its IMPEKSP link;
     1  the linked payment already holds these values;
     2  updated: the linked payment differed;
     6  the settlement's document has no invoice in Solvo (refused);
     7  a settlement without a document whose number names no invoice of
        the branch (refused);
     8  a settlement without a document whose number names several
        invoices of the branch (refused: a user has to tell them apart).
   OID is -1 for every refusal, and a refusal writes nothing.

   One settlement, two payments.  A mutual settlement of two documents
   (a correction against its invoice, a compensation) reaches Solvo twice
   with the same source id, once from each side (sides 2 and 3; an
   ordinary settlement is side 1), and each side pays its own invoice.
   The link's IDOUT stays the bare source id of the settlement, because
   the removal of payments deleted at the source compares IDOUT with the
   source's settlement ids and nothing else.  The side tells the two
   links of such a pair apart: it is kept on the link and on the payment
   (IDTABELIOUT of both), and a settlement's payment is the one that the
   link of its source id and side points to.  The link's side is part of
   IMPEKSP's unique key (10-impeksp.sql), so each side has one link.

   Payments go with their invoice: the foreign key deletes them with the
   FAKHEAD row, and their trigger deletes their links.  So USUNFAKTURE
   (50-fakhead.sql, loaded before this table exists) and whatever else
   removes an invoice, by hand included, leaves neither payments nor
   links of payments behind, without naming this table.
   SP_USUNWPLATE removes one payment with its link and, when asked,
   brings the invoice's paid amount to what the source says without it.
   ====================================================================== */

SET SQL DIALECT 1;

CREATE TABLE FAKWPLATY (
  ID                  INTEGER NOT NULL,
  IDHEAD              INTEGER NOT NULL,
  IDODDZIALU          INTEGER,
  IDTYPU              INTEGER,
  DATAWPLATY          DATE,
  DATADOKUMENTU       DATE,
  KWOTA               DOUBLE PRECISION,
  FORMA               INTEGER,
  /* the paying record */
  NUMER               INTEGER,
  NUMER_STR           VARCHAR(30),
  SUFIX               VARCHAR(10),
  OPIS                VARCHAR(250),
  OPERATOR            VARCHAR(121),
  IDTABELIOUT         INTEGER DEFAULT 0 NOT NULL,
  /* exchange with other systems, as in FAKHEAD */
  EXXID               INTEGER,
  SYNC                SMALLINT,
  USUNIETY            SMALLINT DEFAULT 0 NOT NULL,
  ARC                 INTEGER DEFAULT 0 NOT NULL,
  DATAWPISU           DATE,
  DATAMODYFIKACJI     DATE,
  CONSTRAINT PK_FAKWPLATY PRIMARY KEY (ID),
  /* The payments of an invoice are read, and deleted with it, through
     this key's index. */
  CONSTRAINT FK_FAKWPLATY_FAKHEAD FOREIGN KEY (IDHEAD) REFERENCES FAKHEAD (ID)
    ON DELETE CASCADE
    USING INDEX IX_FAKWPLATY_IDHEAD
);

/* The removal of payments deleted at the source reads every imported
   payment from the start of the analysis window on. */
CREATE INDEX IX_FAKWPLATY_DATAWPLATY ON FAKWPLATY (DATAWPLATY);

CREATE GENERATOR GEN_FAKWPLATY;

SET TERM ^ ;

/*
  A payment's link goes with the payment, however the payment goes: one
  by one, or with its invoice through the foreign key's cascade.  A link
  left behind would still carry the settlement's source id, and the next
  import of that settlement would have to tell it from a live one.
*/
CREATE OR ALTER TRIGGER FAKWPLATY_USUNIMPEKSP FOR FAKWPLATY
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  DELETE FROM IMPEKSP WHERE IDTABELI = 5 AND IDLICZ = OLD.ID;
END^

/*
  Removes one payment and its IMPEKSP link.  With bit 0 of AOPCJE set
  (the removal of payments deleted at the source sends 1) the invoice's
  paid amount (FAKHEAD.WPLATA) is brought to what the source says without
  the payment.  The paid amount is the source's own figure, which counts
  payments that never reached Solvo (those before the analysis window,
  cash taken at the counter), so it is not summed up from the payments
  left here.  Either the figure was given during this run, after the
  payment was deleted at the source, and no longer counts it (the invoice
  import gives it to every invoice of the analysis window, the payment
  import to older invoices with payments in the window): then it stays as
  it is.  Or it was given by an earlier run, when the payment still
  existed (an older invoice whose only payments of the window are the
  ones deleted): then the payment's amount is taken off, rounded to 2
  places.  WPLATAPRZEBIEGU (50-fakhead.sql) tells the two apart.  An
  invoice whose paid amount is unknown (NULL) keeps it.  An unknown id
  removes nothing and is not an error.
*/
CREATE OR ALTER PROCEDURE SP_USUNWPLATE (
  AID     INTEGER,
  AOPCJE  INTEGER)
AS
DECLARE VARIABLE VHEAD INTEGER;
DECLARE VARIABLE VKWOTA DOUBLE PRECISION;
BEGIN
  SELECT IDHEAD, KWOTA FROM FAKWPLATY WHERE ID = :AID INTO :VHEAD, :VKWOTA;
  DELETE FROM IMPEKSP WHERE IDTABELI = 5 AND IDLICZ = :AID;
  DELETE FROM FAKWPLATY WHERE ID = :AID;
  IF (BIN_AND(COALESCE(AOPCJE, 0), 1) = 1 AND VHEAD IS NOT NULL
      AND NOT EXISTS (SELECT 1 FROM WPLATAPRZEBIEGU WHERE IDFAKHEAD = :VHEAD)) THEN
    UPDATE FAKHEAD SET WPLATA = ROUND(WPLATA - COALESCE(:VKWOTA, 0), 2),
                       DATAMODYFIKACJI = CURRENT_TIMESTAMP
     WHERE ID = :VHEAD
       AND WPLATA IS NOT NULL
       AND COALESCE(:VKWOTA, 0) <> 0;
END^

/*
  One settlement of an import (source system AIDSYSTEM, source id
  AIDFAKTURYWPLATYZEW, side AIDTABELIFAKTURYWPLATYZEW, source version
  AWERSJAZRODLA), for the branch AIDODDZIALU.

  The invoice:
    1. AIDHEAD, when the importer knows it (not -1): the invoice this run
       imported; one that does not exist gives 6;
    2. otherwise, for a settlement with a document (AIDFAKTURYZEW not
       empty), the invoice that the document's link (table
       AIDTABELIFAKTURY) names; none gives 6: the document never reached
       Solvo, or its invoice was removed there;
    3. otherwise, for a settlement without a document, the invoice of the
       branch whose number is the number of the settled record
       (ANUMERDOKFAKTURYZEW), whatever its kind or origin: such records
       are balances entered by hand at the source, and the number is all
       that ties them to a document.  None (or no number) gives 7,
       several give 8.

  The payment is found by its link (table AIDTABELIFAKTURYWPLATY) and its
  side only (see the head of this file): a payment entered in Solvo by
  hand has no source id to match by, so an import never takes one over.
  A link whose payment is gone is taken again for the new payment, so a
  side of a settlement never ends with two links.  A payment found is rewritten
  with the incoming values, its invoice included (a payment whose invoice
  was imported anew follows it); only a difference counts as an update,
  so a rerun over unchanged settlements answers 1 and writes nothing; the
  entry time ADATAWPISU, new at every call, is kept from the first
  import.

  AAKTUALIZUJWPLATE = 1 sets the invoice's paid amount (FAKHEAD.WPLATA) to
  AWPLATA.  The importer asks for it when this run did not import the
  invoice (it lies before the analysis window), so that its paid amount
  still follows the source; the outcome stays the payment's own.  With 0,
  AWPLATA means nothing.  AIDTABELIFAKTURYZEW identifies nothing beyond
  what the Solvo table number already does; AOPCJE (0 from the importer)
  selects nothing here.
*/
CREATE OR ALTER PROCEDURE SP_IMPORTUJFAKWPLATY (
  AIDSYSTEM                   INTEGER,
  AIDODDZIALU                 INTEGER,
  AIDTABELIFAKTURY            INTEGER,
  AIDTABELIFAKTURYZEW         INTEGER,
  AIDFAKTURYZEW               VARCHAR(100),
  AIDTABELIFAKTURYWPLATY      INTEGER,
  AIDTABELIFAKTURYWPLATYZEW   INTEGER,
  AIDFAKTURYWPLATYZEW         VARCHAR(100),
  ANUMERDOKZEW                VARCHAR(50),
  AWERSJAZRODLA               INTEGER,
  AIDHEAD                     INTEGER,
  ADATADOKUMENTU              DATE,
  AEXXID                      INTEGER,
  AKWOTA                      DOUBLE PRECISION,
  AFORMA                      INTEGER,
  ANUMER                      INTEGER,
  ASUFIX                      VARCHAR(10),
  AOPIS                       VARCHAR(250),
  ASYNC                       INTEGER,
  ADATAWPISU                  DATE,
  AUSUNIETY                   INTEGER,
  AARC                        INTEGER,
  AIDTYPU                     INTEGER,
  ADATAWPLATY                 DATE,
  AOPERATOR                   VARCHAR(121),
  ANUMER_STR                  VARCHAR(30),
  ANUMERDOKFAKTURYZEW         VARCHAR(50),
  AWPLATA                     DOUBLE PRECISION,
  AAKTUALIZUJWPLATE           INTEGER,
  AOPCJE                      INTEGER)
RETURNS (
  OID                         INTEGER,
  OAKCJA                      SMALLINT)
AS
DECLARE VARIABLE VHEAD INTEGER;
DECLARE VARIABLE VLICZBA INTEGER;
DECLARE VARIABLE VID INTEGER;
DECLARE VARIABLE VIDIMPEKSP INTEGER;
DECLARE VARIABLE VSTRONA INTEGER;
DECLARE VARIABLE VUSUNIETY SMALLINT;
DECLARE VARIABLE VARC INTEGER;
BEGIN
  OID = -1;
  OAKCJA = NULL;
  VSTRONA = COALESCE(AIDTABELIFAKTURYWPLATYZEW, 0);
  VUSUNIETY = COALESCE(AUSUNIETY, 0);
  VARC = COALESCE(AARC, 0);

  /* 1. The invoice this run imported. */
  IF (AIDHEAD > 0) THEN
    SELECT ID FROM FAKHEAD WHERE ID = :AIDHEAD INTO :VHEAD;
  ELSE IF (TRIM(COALESCE(AIDFAKTURYZEW, '')) <> '') THEN
    /* 2. The invoice of the document, by the document's link. */
    SELECT FIRST 1 I.IDLICZ FROM IMPEKSP I
     WHERE I.IDSYSTEMOUT = :AIDSYSTEM
       AND I.IDTABELI = :AIDTABELIFAKTURY
       AND I.IDOUT = :AIDFAKTURYZEW
       AND I.WERSJAZRODLA = :AWERSJAZRODLA
       AND EXISTS (SELECT 1 FROM FAKHEAD F WHERE F.ID = I.IDLICZ)
     /* "+ 0": the few matches of the index are sorted; a plain IDIMPEKSP
        would walk the whole primary key in order. */
     ORDER BY I.IDIMPEKSP + 0
      INTO :VHEAD;
  ELSE
  BEGIN
    /* 3. No document: the branch's invoice of the settled record's
          number. */
    VLICZBA = 0;
    IF (TRIM(COALESCE(ANUMERDOKFAKTURYZEW, '')) <> '') THEN
      SELECT COUNT(*), MIN(F.ID) FROM FAKHEAD F
       WHERE F.IDODDZIALU = :AIDODDZIALU
         AND F.NUMER_STR = TRIM(:ANUMERDOKFAKTURYZEW)
        INTO :VLICZBA, :VHEAD;
    IF (VLICZBA = 0) THEN
    BEGIN
      OAKCJA = 7;
      EXIT;
    END
    IF (VLICZBA > 1) THEN
    BEGIN
      OAKCJA = 8;
      EXIT;
    END
  END
  IF (VHEAD IS NULL) THEN
  BEGIN
    OAKCJA = 6;
    EXIT;
  END

  /* The payment: the link of this settlement and side, and the payment it
     points to when that still exists. */
  SELECT FIRST 1 I.IDIMPEKSP, W.ID
    FROM IMPEKSP I
    LEFT JOIN FAKWPLATY W ON W.ID = I.IDLICZ
   WHERE I.IDSYSTEMOUT = :AIDSYSTEM
     AND I.IDTABELI = :AIDTABELIFAKTURYWPLATY
     AND I.IDOUT = :AIDFAKTURYWPLATYZEW
     AND I.WERSJAZRODLA = :AWERSJAZRODLA
     AND I.IDTABELIOUT = :VSTRONA
    INTO :VIDIMPEKSP, :VID;

  IF (VID IS NULL) THEN
  BEGIN
    VID = GEN_ID(GEN_FAKWPLATY, 1);
    INSERT INTO FAKWPLATY (
      ID, IDHEAD, IDODDZIALU, IDTYPU, DATAWPLATY, DATADOKUMENTU, KWOTA, FORMA,
      NUMER, NUMER_STR, SUFIX, OPIS, OPERATOR, IDTABELIOUT,
      EXXID, SYNC, USUNIETY, ARC, DATAWPISU)
    VALUES (
      :VID, :VHEAD, :AIDODDZIALU, :AIDTYPU, :ADATAWPLATY, :ADATADOKUMENTU, :AKWOTA, :AFORMA,
      :ANUMER, :ANUMER_STR, :ASUFIX, :AOPIS, :AOPERATOR, :VSTRONA,
      :AEXXID, :ASYNC, :VUSUNIETY, :VARC, COALESCE(:ADATAWPISU, CURRENT_TIMESTAMP));
    OAKCJA = 0;
  END
  ELSE
  BEGIN
    UPDATE FAKWPLATY SET
      IDHEAD = :VHEAD, IDODDZIALU = :AIDODDZIALU, IDTYPU = :AIDTYPU,
      DATAWPLATY = :ADATAWPLATY, DATADOKUMENTU = :ADATADOKUMENTU,
      KWOTA = :AKWOTA, FORMA = :AFORMA, NUMER = :ANUMER, NUMER_STR = :ANUMER_STR,
      SUFIX = :ASUFIX, OPIS = :AOPIS, OPERATOR = :AOPERATOR,
      EXXID = :AEXXID, SYNC = :ASYNC, USUNIETY = :VUSUNIETY, ARC = :VARC,
      DATAMODYFIKACJI = CURRENT_TIMESTAMP
    WHERE ID = :VID
      AND (   IDHEAD IS DISTINCT FROM :VHEAD
           OR IDODDZIALU IS DISTINCT FROM :AIDODDZIALU
           OR IDTYPU IS DISTINCT FROM :AIDTYPU
           OR DATAWPLATY IS DISTINCT FROM :ADATAWPLATY
           OR DATADOKUMENTU IS DISTINCT FROM :ADATADOKUMENTU
           OR KWOTA IS DISTINCT FROM :AKWOTA
           OR FORMA IS DISTINCT FROM :AFORMA
           OR NUMER IS DISTINCT FROM :ANUMER
           OR NUMER_STR IS DISTINCT FROM :ANUMER_STR
           OR SUFIX IS DISTINCT FROM :ASUFIX
           OR OPIS IS DISTINCT FROM :AOPIS
           OR OPERATOR IS DISTINCT FROM :AOPERATOR
           OR EXXID IS DISTINCT FROM :AEXXID
           OR SYNC IS DISTINCT FROM :ASYNC
           OR USUNIETY IS DISTINCT FROM :VUSUNIETY
           OR ARC IS DISTINCT FROM :VARC);
    OAKCJA = IIF(ROW_COUNT > 0, 2, 1);
  END

  /* The link: new, repointed to a payment added in place of a lost one,
     or kept; its NUMERDOK follows ANUMERDOKZEW. */
  IF (VIDIMPEKSP IS NULL) THEN
    INSERT INTO IMPEKSP (IDIMPEKSP, IDLICZ, IDTABELI, IDOUT, IDSYSTEMOUT,
                         WERSJAZRODLA, NUMERDOK, IDODDZIALU, DATAWPISU, IDTABELIOUT)
    VALUES (GEN_ID(IDIMPEKSP_ID, 1), :VID, :AIDTABELIFAKTURYWPLATY, :AIDFAKTURYWPLATYZEW,
            :AIDSYSTEM, :AWERSJAZRODLA, :ANUMERDOKZEW, :AIDODDZIALU, CURRENT_TIMESTAMP,
            :VSTRONA);
  ELSE
    UPDATE IMPEKSP SET IDLICZ = :VID, NUMERDOK = :ANUMERDOKZEW
     WHERE IDIMPEKSP = :VIDIMPEKSP
       AND (IDLICZ IS DISTINCT FROM :VID OR NUMERDOK IS DISTINCT FROM :ANUMERDOKZEW);

  /* The invoice's paid amount, when the importer sends it: the source's
     figure of this run (see WPLATAPRZEBIEGU, 50-fakhead.sql). */
  IF (AAKTUALIZUJWPLATE = 1) THEN
  BEGIN
    UPDATE FAKHEAD SET WPLATA = :AWPLATA, DATAMODYFIKACJI = CURRENT_TIMESTAMP
     WHERE ID = :VHEAD
       AND WPLATA IS DISTINCT FROM :AWPLATA;
    UPDATE OR INSERT INTO WPLATAPRZEBIEGU (IDFAKHEAD) VALUES (:VHEAD) MATCHING (IDFAKHEAD);
  END

  OID = VID;
END^

SET TERM ; ^

GRANT SELECT, DELETE ON IMPEKSP TO TRIGGER FAKWPLATY_USUNIMPEKSP;

GRANT SELECT, DELETE ON FAKWPLATY TO PROCEDURE SP_USUNWPLATE;
GRANT SELECT, DELETE ON IMPEKSP TO PROCEDURE SP_USUNWPLATE;
GRANT SELECT, UPDATE ON FAKHEAD TO PROCEDURE SP_USUNWPLATE;
GRANT SELECT ON WPLATAPRZEBIEGU TO PROCEDURE SP_USUNWPLATE;

GRANT SELECT, INSERT, UPDATE ON FAKWPLATY TO PROCEDURE SP_IMPORTUJFAKWPLATY;
GRANT SELECT, UPDATE ON FAKHEAD TO PROCEDURE SP_IMPORTUJFAKWPLATY;
GRANT SELECT, INSERT, UPDATE ON WPLATAPRZEBIEGU TO PROCEDURE SP_IMPORTUJFAKWPLATY;
GRANT SELECT, INSERT, UPDATE ON IMPEKSP TO PROCEDURE SP_IMPORTUJFAKWPLATY;
GRANT USAGE ON GENERATOR GEN_FAKWPLATY TO PROCEDURE SP_IMPORTUJFAKWPLATY;
GRANT USAGE ON GENERATOR IDIMPEKSP_ID TO PROCEDURE SP_IMPORTUJFAKWPLATY;

/* USUNFAKTURE deletes the invoice's payments too, through the cascade of
   FK_FAKWPLATY_FAKHEAD. */
GRANT SELECT, DELETE ON FAKWPLATY TO PROCEDURE USUNFAKTURE;

COMMIT;
