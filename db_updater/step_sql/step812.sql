/* Step 812: the production-cost summary tables in the form step 812 creates
   them; step 818 adds their IS_INCOMPLETE marks, and step 815 lets a summary
   line go without a product. */

/* Monthly results: step 818 adds IS_INCOMPLETE at position 10. */
CREATE TABLE PRODUCTION_COST_SUMMARY (
  ID                INTEGER NOT NULL,
  IDREPORT          INTEGER NOT NULL,
  IDPRODUCT         INTEGER NOT NULL,
  ISDIRTY           INTEGER,
  SUMMARY_YEAR      INTEGER NOT NULL,
  SUMMARY_MONTH     INTEGER NOT NULL,
  QTY_PRODUCED      DOMAIN_QTY NOT NULL,
  TOTAL_COST_NO_VAT DOMAIN_ACQ NOT NULL,
  UNIT_COST_NO_VAT  DOMAIN_ACQ NOT NULL,
  EVENT_COMPUTED    TIMESTAMP NOT NULL
);

/* Documents counted in a summary: step 818 adds IS_INCOMPLETE. */
CREATE TABLE PRODUCTION_COST_SUMMARY_DOCS (
  ID                     INTEGER NOT NULL,
  IDSUMMARY              INTEGER NOT NULL,
  TYPEOF                 INTEGER NOT NULL,
  IDDOCUMENT             INTEGER NOT NULL,
  IDDOCUMENT_TYPEOF      INTEGER NOT NULL,
  EXT_DOC_TYPEOF         INTEGER NOT NULL,
  EXT_DOC_DATE           DATE NOT NULL,
  EXT_DOC_SERIE          VARCHAR(10),
  EXT_DOC_NUMBER         VARCHAR(50) NOT NULL,
  INT_DOC_DATE           DATE NOT NULL,
  INT_DOC_SERIE          VARCHAR(10),
  INT_DOC_NUMBER         VARCHAR(50) NOT NULL,
  ACQ_TOTAL_VALUE_NO_VAT DOMAIN_ACQ
);

/* Lines of the counted documents: IDPRODUCT takes nulls from step 815 on;
   step 818 adds IS_INCOMPLETE and IS_INCOMPLETE_REASON. */
CREATE TABLE PRODUCTION_COST_SUMMARY_ITEMS (
  ID                     INTEGER NOT NULL,
  IDSUMMARY              INTEGER NOT NULL,
  IDPCSD                 INTEGER NOT NULL,
  IDPRODUCT              INTEGER NOT NULL,
  PRODUCT_NAME           VARCHAR(255) NOT NULL,
  QTY                    DOMAIN_QTY NOT NULL,
  ACQ_TOTAL_VALUE_NO_VAT DOMAIN_ACQ
);
