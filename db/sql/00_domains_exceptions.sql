/* Exceptions of the farm database (the management domains and exceptions are created with the
   management schema). */

SET SQL DIALECT 3;
SET NAMES UTF8;

CREATE EXCEPTION CANNOT_MODIFY 'Eroare Tehnica! Inregistrarea selectata nu poate fi modificata.';
CREATE EXCEPTION CANNOT_DELETE 'Eroare Tehnica! Inregistrarea selectata nu poate fi stearsa.';
CREATE EXCEPTION INVALID_DATETIME 'Data introdusa este invalida! (mai mica de anul 1950).';
CREATE EXCEPTION INVALID_REMAIN_STACK_MS 'Eroare Tehnica! Stocul ramas pentru taurul selectat nu poate fi negativ.';
CREATE EXCEPTION INVALID_REMAIN_STACK_PRODUS 'Eroare Tehnica! Stocul ramas pentru furajul selectat nu poate fi negativ.';
CREATE EXCEPTION ADMINISTRARE_ALREADY_DEFAULT 'Eroare Tehnica! Exista deja definita o reteta implicita.';
CREATE EXCEPTION INVALID_LACTATIE_IMPUT 'Eroare Tehnica! Nu exista coeficient de corectie pentru controlul de lapte cu o singura mulsoare.';

COMMIT;
