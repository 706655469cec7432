/* PSQL functions and the global-identity procedure used by tables and triggers. */

SET SQL DIALECT 3;
SET NAMES UTF8;
SET TERM ^ ;

/* Whole days from the first date to the second (time of day ignored); NULL when either is NULL. */
CREATE OR ALTER FUNCTION F_AGEINDAYS (ADATE1 TIMESTAMP, ADATE2 TIMESTAMP)
RETURNS INTEGER
AS
BEGIN
  IF ((ADATE1 IS NULL) OR (ADATE2 IS NULL)) THEN
    RETURN NULL;
  RETURN DATEDIFF(DAY FROM CAST(ADATE1 AS DATE) TO CAST(ADATE2 AS DATE));
END^

/* Formats a timestamp. Tokens (case-insensitive): yyyy, yy, mm (month), dd, hh, nn (minutes), ss;
   also %Y, %y, %m, %d, %H, %M, %S. Other characters are copied. NULL timestamp gives NULL. */
CREATE OR ALTER FUNCTION F_GFORMATD (AFORMAT VARCHAR(254), ATS TIMESTAMP)
RETURNS VARCHAR(254)
AS
  DECLARE VARIABLE I INTEGER;
  DECLARE VARIABLE N INTEGER;
  DECLARE VARIABLE C VARCHAR(4);
  DECLARE VARIABLE RES VARCHAR(254);
  DECLARE VARIABLE F VARCHAR(254);
BEGIN
  IF ((ATS IS NULL) OR (AFORMAT IS NULL)) THEN
    RETURN NULL;
  F = UPPER(AFORMAT);
  N = CHAR_LENGTH(F);
  I = 1;
  RES = '';
  WHILE (I <= N) DO
  BEGIN
    C = SUBSTRING(F FROM I FOR 4);
    IF (C = 'YYYY') THEN
    BEGIN
      RES = RES || LPAD(EXTRACT(YEAR FROM ATS), 4, '0');
      I = I + 4;
    END
    ELSE
    BEGIN
      C = SUBSTRING(F FROM I FOR 2);
      IF (C = 'YY') THEN
        RES = RES || LPAD(MOD(EXTRACT(YEAR FROM ATS), 100), 2, '0');
      ELSE IF (C IN ('MM', '%M') AND NOT (C = '%M' AND SUBSTRING(AFORMAT FROM I + 1 FOR 1) = 'M')) THEN
        RES = RES || LPAD(EXTRACT(MONTH FROM ATS), 2, '0');
      ELSE IF (C IN ('DD', '%D')) THEN
        RES = RES || LPAD(EXTRACT(DAY FROM ATS), 2, '0');
      ELSE IF (C IN ('HH', '%H')) THEN
        RES = RES || LPAD(EXTRACT(HOUR FROM ATS), 2, '0');
      ELSE IF (C = 'NN' OR (C = '%M' AND SUBSTRING(AFORMAT FROM I + 1 FOR 1) = 'M')) THEN
        RES = RES || LPAD(EXTRACT(MINUTE FROM ATS), 2, '0');
      ELSE IF (C IN ('SS', '%S')) THEN
        RES = RES || LPAD(CAST(FLOOR(EXTRACT(SECOND FROM ATS)) AS INTEGER), 2, '0');
      ELSE IF (C = '%Y' AND SUBSTRING(AFORMAT FROM I + 1 FOR 1) = 'Y') THEN
        RES = RES || LPAD(EXTRACT(YEAR FROM ATS), 4, '0');
      ELSE IF (C = '%Y') THEN
        RES = RES || LPAD(MOD(EXTRACT(YEAR FROM ATS), 100), 2, '0');
      ELSE
      BEGIN
        RES = RES || SUBSTRING(AFORMAT FROM I FOR 1);
        I = I - 1;
      END
      I = I + 2;
    END
  END
  RETURN RES;
END^

/* Value without VAT from a value with VAT and a VAT rate in percent (rate NULL counts as 0). */
CREATE OR ALTER FUNCTION COMPUTEPRETFARATVA (AVALUE DOUBLE PRECISION, ACOTA INTEGER)
RETURNS DOUBLE PRECISION
AS
BEGIN
  IF (AVALUE IS NULL) THEN
    RETURN NULL;
  RETURN AVALUE / (1E0 + COALESCE(ACOTA, 0) / 100E0);
END^

/* Prefix of a new global identity: local time "YYYY.MM.DD HH:MM:SS", a point, a random number
   0..99998 and an underscore. The insert triggers append the next IDGLOBAL_GEN value, which
   makes the key unique and gives it the program's shape "%S.%D_%D". */
CREATE OR ALTER PROCEDURE COMPUTEIDGLOBAL
RETURNS (IDGLOBAL VARCHAR(100))
AS
  DECLARE VARIABLE TS TIMESTAMP;
  DECLARE VARIABLE U CHAR(16) CHARACTER SET OCTETS;
  DECLARE VARIABLE R INTEGER;
BEGIN
  TS = LOCALTIMESTAMP;
  U = GEN_UUID();
  R = MOD(ASCII_VAL(SUBSTRING(U FROM 1 FOR 1)) * 65536
        + ASCII_VAL(SUBSTRING(U FROM 2 FOR 1)) * 256
        + ASCII_VAL(SUBSTRING(U FROM 3 FOR 1)), 99999);
  IDGLOBAL = LPAD(EXTRACT(YEAR FROM TS), 4, '0') || '.'
          || LPAD(EXTRACT(MONTH FROM TS), 2, '0') || '.'
          || LPAD(EXTRACT(DAY FROM TS), 2, '0') || ' '
          || LPAD(EXTRACT(HOUR FROM TS), 2, '0') || ':'
          || LPAD(EXTRACT(MINUTE FROM TS), 2, '0') || ':'
          || LPAD(CAST(FLOOR(EXTRACT(SECOND FROM TS)) AS INTEGER), 2, '0')
          || '.' || R || '_';
END^

SET TERM ; ^

COMMIT;
