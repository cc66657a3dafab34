/* ======================================================================
   Import links
   IMPEKSP ties a Solvo record (IDLICZ in table IDTABELI) to the record it
   came from: source system IDSYSTEMOUT (5 = Subiekt GT), source version
   WERSJAZRODLA, source id IDOUT as text, document number NUMERDOK.  The
   import procedures write it; the removals read it.

   IDTABELIOUT tells apart the source records that one Solvo table takes
   under the same source id: the two sides of a mutual settlement, each a
   payment of its own (70-fakwplaty.sql), are sides 2 and 3; an ordinary
   settlement is side 1.  Every other table takes one record per source
   id and leaves it 0.

   One link per source record: the unique key refuses a second link of
   the same source system, table, source id, version and side, so that
   two imports racing for a record that neither has seen yet cannot both
   store it; the later one fails, and its rerun finds the record the
   first one made.  The branch is not part of the key: no import looks a
   link up by branch, so a second link differing only in its branch would
   be a duplicate that no import could tell from the first.  Every lookup
   goes by the leading columns of the key, whose index serves it.

   A record known by its link is read from the link, its existence tested
   by key (EXISTS), never through a join: a procedure's plans are made when
   it is first run, on a new database with empty tables, and a join may
   then start from the record's table and read all of it for every call
   once that table has grown.
   ====================================================================== */

SET SQL DIALECT 1;

CREATE TABLE IMPEKSP (
  IDIMPEKSP       INTEGER NOT NULL,
  IDLICZ          INTEGER NOT NULL,
  IDTABELI        INTEGER NOT NULL,
  IDOUT           VARCHAR(100) NOT NULL,
  IDSYSTEMOUT     INTEGER NOT NULL,
  WERSJAZRODLA    INTEGER,
  NUMERDOK        VARCHAR(50),
  IDODDZIALU      INTEGER,
  DATAWPISU       DATE,
  IDTABELIOUT     INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_IMPEKSP PRIMARY KEY (IDIMPEKSP),
  CONSTRAINT UQ_IMPEKSP_ZRODLO UNIQUE (IDSYSTEMOUT, IDTABELI, IDOUT, WERSJAZRODLA, IDTABELIOUT)
    USING INDEX IX_IMPEKSP_ZRODLO
);

CREATE INDEX IX_IMPEKSP_LICZ ON IMPEKSP (IDTABELI, IDLICZ);

CREATE GENERATOR IDIMPEKSP_ID;

COMMIT;
