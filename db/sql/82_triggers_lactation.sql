/* Triggers of the milk controls (LACTATIEDETAILS): the daily quantity
   CANTITATE and the milking kind TYPEOFMULSOARE are derived by the database
   from the control's evening and morning milk, date and time, through
   GETCANTITATELAPTE; the desktop never writes them.
   Final set on the table:
     LACTATIEDETAILS_BI           (before insert, 0)  ID from LACTATIEDETAILS_GEN
     LACTATIEDETAILS_1            (before insert, 0)  ISDIRTY, REC_VERSION, IDGLOBAL
     LACTATIEDETAILS_BI_CANTITATE (before insert, 1)  derives CANTITATE, TYPEOFMULSOARE
     LACTATIEDETAILS_2            (before update, 0)  dirty flag, re-derivation
     LACTATIEDETAILS_IT / _UT     (position 5)        INSERT_TIMESTAMP / UPDATE_TIMESTAMP
     LACTATIEDETAILS_3            (before delete, 0)  records the deletion in DELETEDRECORDS */

SET SQL DIALECT 3;
SET NAMES UTF8;

/* Whatever else an earlier script put on the table goes first. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE VARIABLE TRG VARCHAR(63);
BEGIN
  FOR SELECT TRIM(T.RDB$TRIGGER_NAME)
      FROM RDB$TRIGGERS T
      WHERE COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0
        AND T.RDB$RELATION_NAME = 'LACTATIEDETAILS'
        AND TRIM(T.RDB$TRIGGER_NAME) NOT IN ('LACTATIEDETAILS_BI', 'LACTATIEDETAILS_1',
          'LACTATIEDETAILS_3', 'LACTATIEDETAILS_IT', 'LACTATIEDETAILS_UT')
      INTO :TRG
  DO
    EXECUTE STATEMENT 'DROP TRIGGER ' || TRG;
END^
SET TERM ; ^
COMMIT;

SET TERM ^ ;

/* A new control gets its daily quantity and milking kind from its own values
   (and, for single milkings, from the time of the lactation's previous
   control). Runs after the key and sync insert triggers. */
CREATE OR ALTER TRIGGER LACTATIEDETAILS_BI_CANTITATE FOR LACTATIEDETAILS
ACTIVE BEFORE INSERT POSITION 1
AS
BEGIN
  SELECT FIRST 1 OUTCANTITATE, OUTTYPEOFMULSOARE
  FROM GETCANTITATELAPTE(NEW.SEARA, NEW.DIMINEATA, NEW.IDLACTATIE,
                         NEW.DATAEVENIMENT, NEW.TIMEEVENIMENT)
  INTO NEW.CANTITATE, NEW.TYPEOFMULSOARE;
END^

/* A clean row (ISDIRTY 0 or NULL) becomes dirty; an update of a dirty row
   keeps the ISDIRTY it writes, which is how the synchronisation clears the
   flag after writing a row. When the milk, the date or the time changes
   (a change from or to NULL included) the daily quantity and the milking kind
   are derived again from the new values. */
CREATE OR ALTER TRIGGER LACTATIEDETAILS_2 FOR LACTATIEDETAILS
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
  IF ((OLD.ISDIRTY = 0) OR (OLD.ISDIRTY IS NULL)) THEN
    NEW.ISDIRTY = 1;
  IF ((NEW.SEARA IS DISTINCT FROM OLD.SEARA)
      OR (NEW.DIMINEATA IS DISTINCT FROM OLD.DIMINEATA)
      OR (NEW.DATAEVENIMENT IS DISTINCT FROM OLD.DATAEVENIMENT)
      OR (NEW.TIMEEVENIMENT IS DISTINCT FROM OLD.TIMEEVENIMENT)) THEN
    SELECT FIRST 1 OUTCANTITATE, OUTTYPEOFMULSOARE
    FROM GETCANTITATELAPTE(NEW.SEARA, NEW.DIMINEATA, NEW.IDLACTATIE,
                           NEW.DATAEVENIMENT, NEW.TIMEEVENIMENT)
    INTO NEW.CANTITATE, NEW.TYPEOFMULSOARE;
END^

SET TERM ; ^

COMMIT;
