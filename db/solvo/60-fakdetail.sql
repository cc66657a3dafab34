/* ======================================================================
   Invoice lines
   FAKDETAIL: the lines of the documents in FAKHEAD; Solvo numbers this
   table 3 (IMPEKSP.IDTABELI).  IDHEAD is the invoice, LP the line's
   position in it.  IDTOWARU is the product (TOWARY), NAZWA and SWW its
   name and classification as the document shows them; a one-off service
   has a product of its own and its text in NAZWA and OPIS.  VAT is the
   rate as a whole number, VATNAZWA as text ("23 %").  CENANETTO is the
   net unit price, RABATNETTO the discount per unit, ZAKUPNETTO the net
   purchase price per unit, WLASNANETTO the own cost; ILOSC carries the
   sign of the line (negative for what a correction or a return takes
   back).  JM is the unit of measure, OPIS the whole description and
   OPIS_STR its beginning for lists.  IDTOWARU, IDMAGAZYNU (a SLOWNIK
   warehouse entry), IDETAPU and IDGRUPY1 to 5 are NULL when unknown,
   never -1, as in FAKHEAD.

   SP_IMPORTUJFAKDETAIL takes one line of an import and answers with an
   outcome (OAKCJA) and the Solvo id of the line (OID), in that order:
     0  added: a new line and its IMPEKSP link;
     1  the linked line already holds these values;
     2  updated: the linked line differed.
   A line whose invoice does not exist is an error, not an outcome.

   Lines go with their invoice: the foreign key deletes them with the
   FAKHEAD row, and their trigger deletes their links.  So USUNFAKTURE
   (50-fakhead.sql, loaded before this table exists) and whatever else
   removes an invoice, by hand included, leaves neither lines nor links
   of lines behind, without naming this table.
   ====================================================================== */

SET SQL DIALECT 1;

CREATE TABLE FAKDETAIL (
  ID                  INTEGER NOT NULL,
  IDHEAD              INTEGER NOT NULL,
  IDODDZIALU          INTEGER,
  LP                  INTEGER,
  /* the product as the line shows it */
  IDTOWARU            INTEGER,
  NAZWA               VARCHAR(250),
  SWW                 VARCHAR(50),
  JM                  VARCHAR(80),
  VAT                 INTEGER,
  VATNAZWA            VARCHAR(80),
  /* quantity and unit amounts */
  ILOSC               DOUBLE PRECISION,
  CENANETTO           DOUBLE PRECISION,
  WLASNANETTO         DOUBLE PRECISION,
  RABATNETTO          DOUBLE PRECISION,
  ZAKUPNETTO          DOUBLE PRECISION,
  OPIS                BLOB SUB_TYPE TEXT,
  OPIS_STR            VARCHAR(500),
  /* where from and how Solvo users classify it */
  IDMAGAZYNU          INTEGER,
  IDETAPU             INTEGER,
  IDGRUPY1            INTEGER,
  IDGRUPY2            INTEGER,
  IDGRUPY3            INTEGER,
  IDGRUPY4            INTEGER,
  IDGRUPY5            INTEGER,
  /* exchange with other systems, as in FAKHEAD */
  EXXID               INTEGER,
  SYNC                SMALLINT,
  USUNIETY            SMALLINT DEFAULT 0 NOT NULL,
  ARC                 INTEGER DEFAULT 0 NOT NULL,
  IDOPERATORA         INTEGER,
  DATAWPISU           DATE,
  IDMODYFIKUJACEGO    INTEGER,
  DATAMODYFIKACJI     DATE,
  CONSTRAINT PK_FAKDETAIL PRIMARY KEY (ID),
  /* The lines of an invoice are read, and deleted with it, through this
     key's index. */
  CONSTRAINT FK_FAKDETAIL_FAKHEAD FOREIGN KEY (IDHEAD) REFERENCES FAKHEAD (ID)
    ON DELETE CASCADE
    USING INDEX IX_FAKDETAIL_IDHEAD
);

CREATE GENERATOR GEN_FAKDETAIL;

/* A line sent for an invoice that does not exist; the message names the
   invoice id sent and the source line. */
CREATE EXCEPTION E_FAKDETAIL_BEZ_NAGLOWKA
  'Pozycja faktury @2: nie ma nagłówka faktury o ID @1';

SET TERM ^ ;

/*
  A line's link goes with the line, however the line goes: one by one,
  or with its invoice through the foreign key's cascade.  A link left
  behind would name an id that the generator never gives again, and a
  rerun would have to tell it from a live one.
*/
CREATE OR ALTER TRIGGER FAKDETAIL_USUNIMPEKSP FOR FAKDETAIL
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  DELETE FROM IMPEKSP WHERE IDTABELI = 3 AND IDLICZ = OLD.ID;
END^

/*
  One line of an import (source system AIDSYSTEM, source line id
  ANUMERDOKZEW, source version AWERSJAZRODLA) of the invoice AIDHEAD, for
  the branch AIDODDZIALU.

  The invoice: AIDHEAD, or when that is -1 the invoice that the link of
  AIDFAKTURYZEW (table AIDTABELIFAKTURY) names.  An invoice that does not
  exist raises E_FAKDETAIL_BEZ_NAGLOWKA: the importer refuses such a line
  itself before calling, so one arriving here is a fault of the caller,
  and a line without its invoice would be seen by nobody.

  The line is found by its own IMPEKSP link, table 3 (the procedure's
  inputs name the tables of the invoice and the product, not its own),
  and only by it: the source id of a line is unique across the source's
  documents, so the link alone is enough, and a line never meets another
  one entered by hand, which has no source id to match by.  A line found
  is rewritten with the incoming values, its invoice included (a line
  whose invoice was imported anew follows it); only a difference counts
  as an update, so a rerun over unchanged lines answers 1 and writes
  nothing.  A line not found, or whose linked line is gone, is added.

  The product: AIDTOWARU, or when that is -1 the product that the link of
  AIDTOWARUZEW (table AIDTABELITOWARY) names, NULL when neither is
  known.  AOPCCENAZAKUPU = 1 takes the purchase price from the product's
  CENAZAKUPU instead of AZAKUPNETTO, for sources that know no purchase
  price of their own; the importer sends 0.  The importer sends -1 for an
  unknown warehouse, stage and group; they are stored as NULL.
  AIDTABELIFAKTURYZEW and AIDTABELITOWARYZEW, the source's own table
  numbers, identify nothing here beyond what the Solvo table numbers
  already do.

  A new line is written in the name of AIDOPERATORA; a changed one
  records it as its modifier.
*/
CREATE OR ALTER PROCEDURE SP_IMPORTUJFAKDETAIL (
  AIDSYSTEM                   INTEGER,
  AIDODDZIALU                 INTEGER,
  AIDTABELIFAKTURY            INTEGER,
  AIDTABELIFAKTURYZEW         INTEGER,
  AIDFAKTURYZEW               VARCHAR(100),
  ANUMERDOKZEW                VARCHAR(50),
  AIDTABELITOWARY             INTEGER,
  AIDTABELITOWARYZEW          INTEGER,
  AIDTOWARUZEW                VARCHAR(100),
  AWERSJAZRODLA               INTEGER,
  AIDOPERATORA                INTEGER,
  AIDHEAD                     INTEGER,
  ALP                         INTEGER,
  ANAZWA                      VARCHAR(250),
  AVAT                        INTEGER,
  AVATNAZWA                   VARCHAR(80),
  ASWW                        VARCHAR(50),
  ACENANETTO                  DOUBLE PRECISION,
  AWLASNANETTO                DOUBLE PRECISION,
  ARABATNETTO                 DOUBLE PRECISION,
  AZAKUPNETTO                 DOUBLE PRECISION,
  AIDETAPU                    INTEGER,
  AIDGRUPY1                   INTEGER,
  AIDGRUPY2                   INTEGER,
  AIDGRUPY3                   INTEGER,
  AIDGRUPY4                   INTEGER,
  AIDGRUPY5                   INTEGER,
  AARC                        INTEGER,
  AILOSC                      DOUBLE PRECISION,
  AEXXID                      INTEGER,
  ASYNC                       INTEGER,
  AUSUNIETY                   INTEGER,
  AJM                         VARCHAR(80),
  AIDTOWARU                   INTEGER,
  AOPIS                       BLOB SUB_TYPE TEXT,
  AOPIS_STR                   VARCHAR(500),
  AOPCCENAZAKUPU              INTEGER,
  AIDMAGAZYNU                 INTEGER)
RETURNS (
  OAKCJA                      SMALLINT,
  OID                         INTEGER)
AS
DECLARE VARIABLE VID INTEGER;
DECLARE VARIABLE VIDIMPEKSP INTEGER;
DECLARE VARIABLE VHEAD INTEGER;
DECLARE VARIABLE VTOWAR INTEGER;
DECLARE VARIABLE VZAKUP DOUBLE PRECISION;
DECLARE VARIABLE VMAGAZYN INTEGER;
DECLARE VARIABLE VETAP INTEGER;
DECLARE VARIABLE VGRUPA1 INTEGER;
DECLARE VARIABLE VGRUPA2 INTEGER;
DECLARE VARIABLE VGRUPA3 INTEGER;
DECLARE VARIABLE VGRUPA4 INTEGER;
DECLARE VARIABLE VGRUPA5 INTEGER;
DECLARE VARIABLE VUSUNIETY SMALLINT;
DECLARE VARIABLE VARC INTEGER;
BEGIN
  OAKCJA = NULL;
  OID = -1;
  VMAGAZYN = IIF(AIDMAGAZYNU > 0, AIDMAGAZYNU, NULL);
  VETAP = IIF(AIDETAPU > 0, AIDETAPU, NULL);
  VGRUPA1 = IIF(AIDGRUPY1 > 0, AIDGRUPY1, NULL);
  VGRUPA2 = IIF(AIDGRUPY2 > 0, AIDGRUPY2, NULL);
  VGRUPA3 = IIF(AIDGRUPY3 > 0, AIDGRUPY3, NULL);
  VGRUPA4 = IIF(AIDGRUPY4 > 0, AIDGRUPY4, NULL);
  VGRUPA5 = IIF(AIDGRUPY5 > 0, AIDGRUPY5, NULL);
  VUSUNIETY = COALESCE(AUSUNIETY, 0);
  VARC = COALESCE(AARC, 0);

  /* The invoice: given, or known by the link of its import; it must
     exist. */
  VHEAD = IIF(AIDHEAD > 0, AIDHEAD, NULL);
  IF (VHEAD IS NULL AND TRIM(COALESCE(AIDFAKTURYZEW, '')) <> '') THEN
    SELECT FIRST 1 I.IDLICZ FROM IMPEKSP I
     WHERE I.IDSYSTEMOUT = :AIDSYSTEM
       AND I.IDTABELI = :AIDTABELIFAKTURY
       AND I.IDOUT = :AIDFAKTURYZEW
       AND I.WERSJAZRODLA = :AWERSJAZRODLA
     ORDER BY I.IDIMPEKSP + 0
      INTO :VHEAD;
  IF (NOT EXISTS (SELECT 1 FROM FAKHEAD WHERE ID = :VHEAD)) THEN
    EXCEPTION E_FAKDETAIL_BEZ_NAGLOWKA USING (AIDHEAD, ANUMERDOKZEW);

  /* The product: given, or known by the link of its import. */
  VTOWAR = IIF(AIDTOWARU > 0, AIDTOWARU, NULL);
  IF (VTOWAR IS NULL AND TRIM(COALESCE(AIDTOWARUZEW, '')) <> '') THEN
    SELECT FIRST 1 I.IDLICZ FROM IMPEKSP I
     WHERE I.IDSYSTEMOUT = :AIDSYSTEM
       AND I.IDTABELI = :AIDTABELITOWARY
       AND I.IDOUT = :AIDTOWARUZEW
       AND I.WERSJAZRODLA = :AWERSJAZRODLA
       AND EXISTS (SELECT 1 FROM TOWARY T WHERE T.ID = I.IDLICZ)
     ORDER BY I.IDIMPEKSP + 0
      INTO :VTOWAR;

  VZAKUP = AZAKUPNETTO;
  IF (AOPCCENAZAKUPU = 1 AND VTOWAR IS NOT NULL) THEN
    SELECT COALESCE(CENAZAKUPU, :AZAKUPNETTO) FROM TOWARY WHERE ID = :VTOWAR INTO :VZAKUP;

  /* The line's own link, table 3, from an earlier import. */
  SELECT FIRST 1 I.IDIMPEKSP, D.ID
    FROM IMPEKSP I
    LEFT JOIN FAKDETAIL D ON D.ID = I.IDLICZ
   WHERE I.IDSYSTEMOUT = :AIDSYSTEM
     AND I.IDTABELI = 3
     AND I.IDOUT = :ANUMERDOKZEW
     AND I.WERSJAZRODLA = :AWERSJAZRODLA
   /* "+ 0": the few matches of the index are sorted; a plain IDIMPEKSP
      would walk the whole primary key in order. */
   ORDER BY I.IDIMPEKSP + 0
    INTO :VIDIMPEKSP, :VID;

  IF (VID IS NULL) THEN
  BEGIN
    VID = GEN_ID(GEN_FAKDETAIL, 1);
    INSERT INTO FAKDETAIL (
      ID, IDHEAD, IDODDZIALU, LP, IDTOWARU, NAZWA, SWW, JM, VAT, VATNAZWA,
      ILOSC, CENANETTO, WLASNANETTO, RABATNETTO, ZAKUPNETTO, OPIS, OPIS_STR,
      IDMAGAZYNU, IDETAPU, IDGRUPY1, IDGRUPY2, IDGRUPY3, IDGRUPY4, IDGRUPY5,
      EXXID, SYNC, USUNIETY, ARC, IDOPERATORA, DATAWPISU)
    VALUES (
      :VID, :VHEAD, :AIDODDZIALU, :ALP, :VTOWAR, :ANAZWA, :ASWW, :AJM, :AVAT, :AVATNAZWA,
      :AILOSC, :ACENANETTO, :AWLASNANETTO, :ARABATNETTO, :VZAKUP, :AOPIS, :AOPIS_STR,
      :VMAGAZYN, :VETAP, :VGRUPA1, :VGRUPA2, :VGRUPA3, :VGRUPA4, :VGRUPA5,
      :AEXXID, :ASYNC, :VUSUNIETY, :VARC, :AIDOPERATORA, CURRENT_TIMESTAMP);
    OAKCJA = 0;
  END
  ELSE
  BEGIN
    UPDATE FAKDETAIL SET
      IDHEAD = :VHEAD, IDODDZIALU = :AIDODDZIALU, LP = :ALP, IDTOWARU = :VTOWAR,
      NAZWA = :ANAZWA, SWW = :ASWW, JM = :AJM, VAT = :AVAT, VATNAZWA = :AVATNAZWA,
      ILOSC = :AILOSC, CENANETTO = :ACENANETTO, WLASNANETTO = :AWLASNANETTO,
      RABATNETTO = :ARABATNETTO, ZAKUPNETTO = :VZAKUP, OPIS = :AOPIS, OPIS_STR = :AOPIS_STR,
      IDMAGAZYNU = :VMAGAZYN, IDETAPU = :VETAP, IDGRUPY1 = :VGRUPA1, IDGRUPY2 = :VGRUPA2,
      IDGRUPY3 = :VGRUPA3, IDGRUPY4 = :VGRUPA4, IDGRUPY5 = :VGRUPA5,
      EXXID = :AEXXID, SYNC = :ASYNC, USUNIETY = :VUSUNIETY, ARC = :VARC,
      IDMODYFIKUJACEGO = :AIDOPERATORA, DATAMODYFIKACJI = CURRENT_TIMESTAMP
    WHERE ID = :VID
      AND (   IDHEAD IS DISTINCT FROM :VHEAD
           OR IDODDZIALU IS DISTINCT FROM :AIDODDZIALU
           OR LP IS DISTINCT FROM :ALP
           OR IDTOWARU IS DISTINCT FROM :VTOWAR
           OR NAZWA IS DISTINCT FROM :ANAZWA
           OR SWW IS DISTINCT FROM :ASWW
           OR JM IS DISTINCT FROM :AJM
           OR VAT IS DISTINCT FROM :AVAT
           OR VATNAZWA IS DISTINCT FROM :AVATNAZWA
           OR ILOSC IS DISTINCT FROM :AILOSC
           OR CENANETTO IS DISTINCT FROM :ACENANETTO
           OR WLASNANETTO IS DISTINCT FROM :AWLASNANETTO
           OR RABATNETTO IS DISTINCT FROM :ARABATNETTO
           OR ZAKUPNETTO IS DISTINCT FROM :VZAKUP
           OR OPIS IS DISTINCT FROM :AOPIS
           OR OPIS_STR IS DISTINCT FROM :AOPIS_STR
           OR IDMAGAZYNU IS DISTINCT FROM :VMAGAZYN
           OR IDETAPU IS DISTINCT FROM :VETAP
           OR IDGRUPY1 IS DISTINCT FROM :VGRUPA1
           OR IDGRUPY2 IS DISTINCT FROM :VGRUPA2
           OR IDGRUPY3 IS DISTINCT FROM :VGRUPA3
           OR IDGRUPY4 IS DISTINCT FROM :VGRUPA4
           OR IDGRUPY5 IS DISTINCT FROM :VGRUPA5
           OR EXXID IS DISTINCT FROM :AEXXID
           OR SYNC IS DISTINCT FROM :ASYNC
           OR USUNIETY IS DISTINCT FROM :VUSUNIETY
           OR ARC IS DISTINCT FROM :VARC);
    OAKCJA = IIF(ROW_COUNT > 0, 2, 1);
  END

  /* The link: new, repointed to a line added in place of a lost one, or
     kept; its NUMERDOK follows ANUMERDOKZEW. */
  IF (VIDIMPEKSP IS NULL) THEN
    INSERT INTO IMPEKSP (IDIMPEKSP, IDLICZ, IDTABELI, IDOUT, IDSYSTEMOUT,
                         WERSJAZRODLA, NUMERDOK, IDODDZIALU, DATAWPISU)
    VALUES (GEN_ID(IDIMPEKSP_ID, 1), :VID, 3, :ANUMERDOKZEW,
            :AIDSYSTEM, :AWERSJAZRODLA, :ANUMERDOKZEW, :AIDODDZIALU, CURRENT_TIMESTAMP);
  ELSE
    UPDATE IMPEKSP SET IDLICZ = :VID, NUMERDOK = :ANUMERDOKZEW
     WHERE IDIMPEKSP = :VIDIMPEKSP
       AND (IDLICZ IS DISTINCT FROM :VID OR NUMERDOK IS DISTINCT FROM :ANUMERDOKZEW);

  OID = VID;
END^

SET TERM ; ^

GRANT SELECT, DELETE ON IMPEKSP TO TRIGGER FAKDETAIL_USUNIMPEKSP;

GRANT SELECT, INSERT, UPDATE ON FAKDETAIL TO PROCEDURE SP_IMPORTUJFAKDETAIL;
GRANT SELECT ON FAKHEAD TO PROCEDURE SP_IMPORTUJFAKDETAIL;
GRANT SELECT ON TOWARY TO PROCEDURE SP_IMPORTUJFAKDETAIL;
GRANT SELECT, INSERT, UPDATE ON IMPEKSP TO PROCEDURE SP_IMPORTUJFAKDETAIL;
GRANT USAGE ON GENERATOR GEN_FAKDETAIL TO PROCEDURE SP_IMPORTUJFAKDETAIL;
GRANT USAGE ON GENERATOR IDIMPEKSP_ID TO PROCEDURE SP_IMPORTUJFAKDETAIL;
GRANT USAGE ON EXCEPTION E_FAKDETAIL_BEZ_NAGLOWKA TO PROCEDURE SP_IMPORTUJFAKDETAIL;

/* USUNFAKTURE deletes the invoice's lines too, through the cascade of
   FK_FAKDETAIL_FAKHEAD. */
GRANT SELECT, DELETE ON FAKDETAIL TO PROCEDURE USUNFAKTURE;

COMMIT;
