/* The age class of an animal on a date, read by the selection of the
   operations list and by the control panel's counts. */

SET SQL DIALECT 3;
SET NAMES UTF8;
SET TERM ^ ;

/* ARESULT: 99 for a cow; 6 for a heifer (category 2 or 3) whose latest mating
   up to the date is confirmed "G"; else by sex and whole days of age on the
   date: females 1 (up to 122), 2 (to 213), 3 (to 365), 4 (to 548), 5 (549 and
   more); males 11 (up to 122), 12 (to 213), 13 (to 365), 14 (366 and more);
   0 without a birth date, born after the date, or of another category. One
   row for an existing animal, none otherwise. */
CREATE OR ALTER PROCEDURE GETCATEGORIEVARSTA (AIDANIMAL INTEGER, ADATA DATE)
RETURNS (ID INTEGER, ARESULT INTEGER)
AS
DECLARE VARIABLE VTYPEOF INTEGER;
DECLARE VARIABLE VNASTERE DATE;
DECLARE VARIABLE VZILE INTEGER;
DECLARE VARIABLE VCG VARCHAR(1);
BEGIN
  FOR SELECT A.ID, A.TYPEOF, A.DATANASTERII
      FROM ANIMALE A
      WHERE A.ID = :AIDANIMAL
      INTO :ID, :VTYPEOF, :VNASTERE
  DO BEGIN
    ARESULT = 0;
    VCG = NULL;
    IF (VTYPEOF IN (2, 3)) THEN
      SELECT FIRST 1 M.CONFIRMARE_GESTATIE
      FROM MONTE M
      WHERE M.IDANIMAL = :AIDANIMAL AND M.DATAMONTEI <= :ADATA
      ORDER BY M.DATAMONTEI DESC, M.ID DESC
      INTO :VCG;
    IF (VTYPEOF = 1) THEN
      ARESULT = 99;
    ELSE IF (VCG = 'G') THEN
      ARESULT = 6;
    ELSE IF (VNASTERE IS NOT NULL AND VNASTERE <= ADATA) THEN
    BEGIN
      VZILE = ADATA - VNASTERE;
      IF (VTYPEOF = 4) THEN
        ARESULT = CASE WHEN VZILE <= 122 THEN 11 WHEN VZILE <= 213 THEN 12 WHEN VZILE <= 365 THEN 13 ELSE 14 END;
      ELSE IF (VTYPEOF IN (2, 3)) THEN
        ARESULT = CASE WHEN VZILE <= 122 THEN 1 WHEN VZILE <= 213 THEN 2 WHEN VZILE <= 365 THEN 3
                       WHEN VZILE <= 548 THEN 4 ELSE 5 END;
    END
    SUSPEND;
  END
END^

SET TERM ; ^
