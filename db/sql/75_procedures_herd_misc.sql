/* Small herd procedures of the desktop's display helpers. */

SET SQL DIALECT 3;
SET NAMES UTF8;
SET TERM ^ ;

/* The groups (lots) of one owner's animals, upper-cased and distinct, in order, after one row
   with an empty lot; nothing for an owner ID of 0 or less. */
CREATE OR ALTER PROCEDURE GETDISTINCT_LOTBYIDPROPRIETAR (AIDPROPRIETAR INTEGER)
RETURNS (LOT VARCHAR(10))
AS
BEGIN
  IF (AIDPROPRIETAR IS NULL OR AIDPROPRIETAR <= 0) THEN
    EXIT;
  LOT = '';
  SUSPEND;
  FOR SELECT DISTINCT UPPER(TRIM(A.LOT)) FROM ANIMALE A
      WHERE A.IDPROPRIETAR = :AIDPROPRIETAR AND TRIM(A.LOT) <> ''
      ORDER BY 1
      INTO :LOT
  DO SUSPEND;
END^

SET TERM ; ^

COMMIT;
