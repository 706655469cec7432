/* Domains and exceptions of the farm database. */

SET SQL DIALECT 3;
SET NAMES UTF8;

/* Value domains of the management documents. */
CREATE DOMAIN DOMAIN_DISCOUNT_PERCENT AS NUMERIC(5,2);
CREATE DOMAIN DOMAIN_ACQ AS NUMERIC(15,5);
CREATE DOMAIN DOMAIN_SALE_NO_VAT AS NUMERIC(15,5);
CREATE DOMAIN DOMAIN_SALE_WITH_VAT AS NUMERIC(15,2);
CREATE DOMAIN DOMAIN_QTY AS NUMERIC(15,3);
CREATE DOMAIN DOMAIN_VAT_PERCENT AS NUMERIC(5,2);
CREATE DOMAIN DOMAIN_DISCOUNT_VALUE AS NUMERIC(15,2);
CREATE DOMAIN DOMAIN_SALE_VAT AS NUMERIC(15,5);
CREATE DOMAIN DOMAIN_COST AS NUMERIC(15,2);

/* Exceptions. */
CREATE EXCEPTION CANNOT_MODIFY 'Eroare Tehnica! Inregistrarea selectata nu poate fi modificata.';
CREATE EXCEPTION CANNOT_DELETE 'Eroare Tehnica! Inregistrarea selectata nu poate fi stearsa.';
CREATE EXCEPTION INVALID_DATETIME 'Data introdusa este invalida! (mai mica de anul 1950).';
CREATE EXCEPTION INVALID_REMAIN_STACK_MS 'Eroare Tehnica! Stocul ramas pentru taurul selectat nu poate fi negativ.';
CREATE EXCEPTION INVALID_REMAIN_STACK_PRODUS 'Eroare Tehnica! Stocul ramas pentru furajul selectat nu poate fi negativ.';
CREATE EXCEPTION INVALID_REMAIN_STACK_PRODUCT 'Eroare Tehnica! Stocul ramas pentru produsul selectat nu poate fi negativ.';
CREATE EXCEPTION ADMINISTRARE_ALREADY_DEFAULT 'Eroare Tehnica! Exista deja definita o reteta implicita.';
CREATE EXCEPTION INVALID_LACTATIE_IMPUT 'Eroare Tehnica! Nu exista coeficient de corectie pentru controlul de lapte cu o singura mulsoare.';
CREATE EXCEPTION INVALID_SOURCE_ALLOCATION 'Alocare invalida din documentul sursa!';

COMMIT;
