/*
 * Builds a tabbed window of report buttons out of static tables and starts the report behind the
 * button that is clicked. A page table gives the tabs, a button table puts its rows on them by
 * page key, and a help table is looked up by the info button's name, so the tables are tied
 * together only by strings that have to match. The constructor creates the widgets and records
 * them by name; Refresh depends on those records to enable the buttons, and Setup runs it. A click
 * goes to Start, where the row's index and dispatch choose the action, while an info click goes to
 * ShowInfo, which toggles the description under the tabs.
 */
#include "desktop/reports/report_catalogue.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/herd_data/module/shell_services.h"
#include "desktop/reports/report_environment.h"

namespace bovaris {

// The order of the pairs is the order of the tabs, and the first one is selected when the window
// is built. The first string of a pair is the key that button rows name as their page and also
// becomes the page widget's object name; the second is the tab's caption.
const std::vector<std::pair<std::string, std::string>>& CataloguePages() {
  // The table is a function-local static: it is built on the first call and lives until the
  // program ends, so callers may keep the returned reference.
  static const std::vector<std::pair<std::string, std::string>> pages = {
      {"tsRapoarteOperationale", "Rapoarte Reproductie"},
      {"tsRapoarteAvansate", "Rapoarte Avansate"},
      {"tsRapoarteAnaliza", "Rapoarte de Analiza"},
      {"tsRapoarteNotificari", "Rapoarte de Notificare"}};
  return pages;
}

// The one list behind the layout, Refresh and Start, so a new report button needs a row here and
// no further widget code. Row order within a page decides where the button lands; the code string
// is just the text of the label beside it.
const std::vector<TCatalogueButton>& CatalogueButtons() {
  using D = TReportDispatch;
  // Rules for a row: the page must be a key from CataloguePages, and the button and info names
  // must be unique because they are map keys in the form. A positive index is the number passed to
  // the report starter. Index 0 runs the form's callback instead, and a negative index only shows
  // a message. The last flag hides the row's widgets, but the row keeps its place in the grid.
  static const std::vector<TCatalogueButton> buttons = {
      {"tsRapoarteOperationale", "A1", "imgbtnDCFI", "Depisteaza caldurile FARA sa insamantezi", D::New, 1, "lbInfoDCFI", false},
      {"tsRapoarteOperationale", "A2", "imgbtnDCSI", "Depisteaza caldurile si insamanteaza", D::New, 2, "lbInfoDCSI", false},
      {"tsRapoarteOperationale", "A3", "imgbtnCG", "Control Gestatie", D::New, 3, "lbInfoCG", false},
      {"tsRapoarteOperationale", "A4", "imgbtnIntarcari", "Intarcari Vaci (lasat de la muls)", D::New, 4, "lbInfoI", false},
      {"tsRapoarteOperationale", "A5", "imgbtnIntroducereMaternitate", "Introducere in Maternitate", D::New, 5, "lbInfoIM", false},
      {"tsRapoarteOperationale", "A6", "imgbtnFatari", "Urmarire Fatari", D::New, 6, "lbInfoUF", false},
      {"tsRapoarteOperationale", "A7", "imgbtnIntarcareVitei", "Intarcari Vitei", D::New, 20, "lbInfoIntarcareVitei", false},
      {"tsRapoarteOperationale", "A8", "imgbtnListeCantar", "Liste de cantar", D::New, 10, "lbInfoLC", false},
      {"tsRapoarteOperationale", "A9", "imgbtnSporGreutate", "Spor Greutate", D::New, 17, "lbInfoSporG", false},
      {"tsRapoarteOperationale", "A10", "imgbtnDaysLactatie", "Zile Lactatie", D::New, 201, "lbInfoDaysLactatie", false},
      {"tsRapoarteOperationale", "A11", "imgbtnEvidentaLactatii", "Efective Animale Detaliat + Lactatie", D::New, 206, "lbInfoEvidentaLactatii", false},
      {"tsRapoarteOperationale", "A21", "imgbtnSintezaInsamantari", "Insamantari", D::New, 37, "lbInfoIns", false},
      {"tsRapoarteOperationale", "A22", "imgbtnSintezaFatari", "Fatari", D::New, 38, "lbInfoF", false},
      {"tsRapoarteOperationale", "A23", "imgbtnSintezaAvorturi", "Avorturi", D::New, 39, "lbInfoA", false},
      {"tsRapoarteOperationale", "A24", "imgbtnRegistruExploatatie", "Registru Exploatatie", D::New, 203, "lbInfoRegistruExploatatie", false},
      {"tsRapoarteOperationale", "A25", "imgbtnAnimaleReforma", "Animale marcate REFORMA", D::New, 101, "lbInfoAnimaleReforma", false},
      {"tsRapoarteOperationale", "A30", "imgbtnEfectiveAnimale", "Efective Animale", D::New, 40, "lbInfoEA", false},
      {"tsRapoarteOperationale", "A31", "imgbtnEfectiveAnimaleDetaliat", "Efective Animale Detaliat", D::New, 41, "lbInfoEAD", false},
      {"tsRapoarteOperationale", "A32", "imgbtnJurnalEvenimente", "Jurnal de Evenimente", D::New, 43, "lbInfoJurnalEvenimente", false},
      {"tsRapoarteAvansate", "B1", "imgbtnVerificareConfirmareGestatie", "Verificare Confirmare Gestatie", D::New, 98, "lbInfoVerificareConfirmareGestatie", false},
      {"tsRapoarteAvansate", "B2", "imgbtnAnimaleGestante", "Animale Gestante", D::New, 99, "lbInfoAnimaleGestante", false},
      {"tsRapoarteAvansate", "B3", "imgbtnAnimaleIntarcate", "Animale Intarcate", D::New, 100, "lbInfoAnimaleIntarcate", false},
      {"tsRapoarteAvansate", "B4", "imgbtnMultiEveniment", "Multi Eveniment", D::MultiEvent, 200, "lbInfoMultiEveniment", false},
      {"tsRapoarteAvansate", "B10", "imgbtnTratamente", "Tratamente", D::New, 16, "lbInfoTratamente", false},
      {"tsRapoarteAvansate", "B11", "imgbtnMedicamente", "Medicamente", D::New, 18, "lbInfoMedicamente", false},
      {"tsRapoarteAvansate", "B12", "imgbtnRapeluri", "Rapeluri", D::New, 21, "lbInfoRapeluri", false},
      {"tsRapoarteAvansate", "B21", "imgbtnCertificateOrigine", "PEDIGREE", D::New, 44, "lbInfoCertificateOrigine", true},
      {"tsRapoarteAnaliza", "C1", "imgbtnEvenimenteCurenteByProprietar", "Evenimente Curente", D::New, 19, "LbSpeedButton4", false},
      {"tsRapoarteAnaliza", "C2", "imgbtnServicePeriodDetails", "Service Period Detaliat", D::New, 31, "lbInfoSPD", false},
      {"tsRapoarteAnaliza", "C3", "imgbtnServicePeriodCentralizator", "Service Period Centralizator", D::New, 32, "lbInfoSPC", false},
      {"tsRapoarteAnaliza", "C4", "imgbtnServicePeriodMultiFatare", "Service Period Multi Fatare", D::New, 202, "lbInfoServicePeriodMultiFatare", false},
      {"tsRapoarteAnaliza", "C5", "imgbtnCalvingInterval", "Calving Interval", D::New, 33, "lbInfoCI", false},
      {"tsRapoarteAnaliza", "C6", "imgbtnIndiceFecunditate", "Indice de Fecunditate", D::New, -1, "lbInfoIFec", true},
      {"tsRapoarteAnaliza", "C7", "imgbtnTopLactatii", "Top-ul Lactatiilor", D::CustomData, 0, "lbInfoTopLactatii", false},
      {"tsRapoarteAnaliza", "C8", "imgbtnVerificareConsangvinizare", "Verificare Consangvinizare", D::New, 102, "lbInfoVerificareConsangvinizare", false},
      {"tsRapoarteAnaliza", "C10", "imgbtnAC", "Anoestrus Calduri", D::New, 9, "lbInfoAC", false},
      {"tsRapoarteAnaliza", "C11", "imgbtnAF", "Anoestrus Fatare/Avort", D::New, 8, "lbInfoAF", false},
      {"tsRapoarteAnaliza", "C12", "imgbtnAM", "Anoestrus Monta", D::New, 7, "lbInfoAM", false},
      {"tsRapoarteAnaliza", "C13", "imgbtnListaMonteRepetate", "Monte Repetate", D::New, 12, "lbInfoMR", false},
      {"tsRapoarteAnaliza", "C14", "imgbtnListaMonteFecunde", "Monte Fecunde", D::New, 11, "lbInfoMF", false},
      {"tsRapoarteAnaliza", "C15", "imgbtnMontePerTaur", "Monte Per Taur", D::New, 52, "lbInfoMT", false},
      {"tsRapoarteAnaliza", "C20", "imgbtnStructuraLuniGestatie", "Structura pe luni de gestatie", D::New, 34, "lbInfoSG", false},
      {"tsRapoarteAnaliza", "C21", "imgbtnVarstaPrimeiMonte", "Varsta primei monte", D::New, 35, "lbInfoVPM", false},
      {"tsRapoarteAnaliza", "C22", "imgbtnStructuraCategoriiVarsta", "Structura pe categorii de varsta", D::New, 36, "lbInfoSCV", false},
      {"tsRapoarteNotificari", "D1", "imgbtnDocumentIntrariIesiri", "Document Notificare - Intrari/Iesiri", D::Document, 153, "lbInfoDocumentIntrariIesiri", false},
      {"tsRapoarteNotificari", "D2", "imgbtnDocumentInsamantari", "Document Notificare Insamantari Proprietar", D::Document, 150, "lbInfoDocumentInsamantari", false},
      {"tsRapoarteNotificari", "D3", "imgbtnDocumentInsamantariGeneral", "Document Notificare Insamantari General", D::Document, 154, "LbSpeedButton6", false},
      {"tsRapoarteNotificari", "D4", "imgbtnDocumentFatari", "Document Notificare Fatari", D::Document, 151, "lbInfoDocumentFatari", false},
      {"tsRapoarteNotificari", "D5", "imgbtnIndicatoriReproductie", "Informare Indicatori Reproductie", D::New, 204, "lbInfoIndicatoriReproductie", false},
      {"tsRapoarteNotificari", "D6", "imgbtnIndicatoriReproductieUser", "Informare Indicatori Reproductie/Manual", D::New, 205, "lbInfoIndicatoriReproductieUser", false},
  };
  return buttons;
}

// Finds the help text by the object name of the info button, not by the report button's name or
// index. The result is null when the name has no entry, which ShowInfo takes as nothing to show.
const TCatalogueInfo* CatalogueInfo(const std::string& aInfoButton) {
  // Each entry holds a title and then its lines, which ShowInfo adds as separate paragraphs. The
  // title is independent of the button's caption: lbInfoEvidentaLactatii is titled "Evidenta
  // Lactatii" while its button reads "Efective Animale Detaliat + Lactatie". The list of lines may
  // be empty, as for lbInfoMultiEveniment; the title is then shown over an empty box.
  static const std::map<std::string, TCatalogueInfo> infos = {
      {"lbInfoDCFI", {"Depisteaza caldurile FARA sa insamantezi", {"Raport care ajuta la depistarea primelor calduri dupa fatare sau avort.", "Sunt animalele care au fatat si nu au calduri cel putin 60 zile, de la data fatarii!"}}},
      {"lbInfoDCSI", {"Depisteaza caldurile si insamanteaza", {"Raport care ajuta la depistarea caldurilor si semnaleaza cand trebuiesc montate animalele! Foarte Important", "1. Sunt animalele care au mai mult de 60 zile de la fatare", "2. Sunt animalele (Vaci, Vitele) care au fost insamantate, sau au avut calduri si trebuiesc urmarite in intervalul 20 (+ -) 2 zile"}}},
      {"lbInfoCG", {"Control Gestatie", {"Raport care ajuta la depistarea animalelelor care trebuiesc controlate pt. stabilirea starii de gestatie", "1. Animalele (Vaci, Vitele) care au cel putin 60 zile de la data ultimei insamantari si nu au mai manifestat calduri"}}},
      {"lbInfoI", {"Intarcari Vaci (lasat de la muls)", {"Raport care afiseaza strict animalele care trebuiesc lasate de la muls (Intarcate) in intervalul selectat", "Raportul arata pe intervalul selectat ce animale trebuiesc intarcate, dar nu arata animalele care au intarcari neefectuate anterior", "1. Animalele care au 224 zile de la data montei fecunde(ConfGest = G)"}}},
      {"lbInfoIM", {"Introducere in Maternitate", {"Raport care afiseaza animalele care trebuiesc introduse in maternitate(mutate in boxe speciale)", "1. Animalele cu 14 zile inainte de data previzibila a fatarii(284 zile de la data montei fecunde)"}}},
      {"lbInfoUF", {"Urmarire Fatari", {"Raport care afiseaza animalele care trebuiesc sa fete in intervalul selectat in raport", "1. Animalele cu data previzibila a fatarii 284 zile (+ - 10 zile) in intervalul selectat"}}},
      {"lbInfoLC", {"Liste de cantar", {"Raport care prezinta o lista cu animale pentru a fi cantarite si inregistrate greutatea", "1. Toate animalele din ferma sau pe categorii(Vaci, Tineret Gestatie, Tineret Dezvoltare, Tineret Mascul)"}}},
      {"lbInfoSporG", {"Spor Greutate", {"Raport care prezinta o lista cu animale greutatile la intervalele 30, 60, 90, 120 zile", "1. Toate animalele din ferma sau pe categorii(Vaci, Tineret Gestatie, Tineret Dezvoltare, Tineret Mascul)"}}},
      {"lbInfoDaysLactatie", {"Zile Lactatie", {"Raport care afiseaza animalele cu lactatii active si numarul de zile aferent."}}},
      {"lbInfoEvidentaLactatii", {"Evidenta Lactatii", {"Raport care afiseaza animalele cu lactatii active si detalii specifice."}}},
      {"lbInfoIns", {"Insamantari", {"Raport care prezinta toate insamantarile realizate pe o anumita perioada", "1. Toate insamantarile ordonate dupa data"}}},
      {"lbInfoF", {"Fatari", {"Raport care prezinta toate fatarile realizate intr-o anumita perioada", "1. Toate fatarile ordonate dupa data"}}},
      {"lbInfoA", {"Avorturi", {"Raport care prezinta toate avorturile intamplate intr-o anumita perioada", "1. Toate avorturile ordonate dupa data"}}},
      {"lbInfoRegistruExploatatie", {"Raport Registru Exploatatie", {"Raport care prezinta animalele pe un singur proprietar din lista."}}},
      {"lbInfoEA", {"Efective Animale", {"Raport care prezinta efectivele de animale active la un proprietar sau grupat pe clasificari", "1. Toate animalele"}}},
      {"lbInfoEAD", {"Efective Animale Detaliat", {"Raport care prezinta efectivele de animale active la un proprietar sau grupat pe clasificari", "1. Toate animalele"}}},
      {"lbInfoVerificareConfirmareGestatie", {"Verificare Confirmare Gestatie", {"Raport care prezinta animalele deja confirmate G care sunt intr-un anumit interval de zile de la monta fecunda.", "Se foloseste pentru o reconfirmare a gestatiei."}}},
      {"lbInfoAnimaleGestante", {"Animale Gestante", {"Raport care prezinta animalele deja confirmate G", "Se foloseste pentru listarea tuturor animalelor gestante dintr-o ferma, localitate etc"}}},
      {"lbInfoAnimaleIntarcate", {"Animale Intarcate", {"Raport care prezinta animalele (vacile) care au ca eveniment curent o intarcare", "Se foloseste pentru listarea tuturor animalelor intarcate dintr-o ferma, localitate etc"}}},
      {"lbInfoMultiEveniment", {"Raport Animale Multi Eveniment", {}}},
      {"lbInfoTratamente", {"Tratamente", {"Raport care prezinta o lista cu tratamentele efectuate la un animal", "1. Toate tratamentele unui animal"}}},
      {"lbInfoCertificateOrigine", {"PEDIGREE", {"Raport care prezinta pentru fiecare animal in parte \"Certificatul de Origine\"", "1. Toate animalele din selectia efectuata"}}},
      {"LbSpeedButton4", {"Raport Evenimente Curente", {"Raport care prezinta animalele proprietarilor marcati pentru raport care au un eveniment de urmarit (insamantare, control de gestatie, introducere in maternitate, intarcare, fatare, intarcare vitel, rapel) in ziua dinainte si in urmatoarele 6 zile.", "1. Fiecare animal apare o singura data, la primul eveniment de urmarit"}}},
      {"lbInfoSPD", {"Service Period Detaliat", {"Raport care prezinta o situatie de control a eficientei de lactatie", "1. Reprezinta intervalul in zile de la ultima fatarea si data de insalare a gestatiei(control gestatie = G)", "2. Intervalul ar trebui sa fie de 85 zile sau cat mai apropiat de aceasta valoare.", "Daca este mai mic de 85 zile durata lactatiei este mai scurta si daca este mai mare de 140 zile lactatia incepe sa devina neeconomica, deoarece productia de lapte incepe sa scada"}}},
      {"lbInfoSPC", {"Service Period Centralizator", {"Raport care prezinta o situatie de control a eficientei de lactatie centralizata pe toata ferma/proprietar", "1. Reprezinta intervalul in zile de la ultima fatarea si data de insalare a gestatiei(control gestatie = G)", "2. Intervalul ar trebui sa fie de 85 zile sau cat mai apropiat de aceasta valoare.", "Daca este mai mic de 85 zile durata lactatiei este mai scurta si daca este mai mare de 140 zile lactatia incepe sa devina neeconomica, deoarece productia de lapte incepe sa scada"}}},
      {"lbInfoServicePeriodMultiFatare", {"Raport Service Period Multi Fatare", {}}},
      {"lbInfoCI", {"Calving Interval", {"Raport care prezinta o situatie de control a eficientei de reproductie produsi", "1. Reprezinta intervalul in zile intre ultima fatare si penultima", "Acest interval ar trebui sa se situeze undeva in jurul cifrei de 365 zile. Cu cat este mai mare cu atat este mai dezavantajos."}}},
      {"lbInfoIFec", {"Indice de Fecunditate", {"Raport care prezinta numarul de monte per fatare rezultand indicele de fecunditate", "1. Indicele de fecunditate reprezinta numarul de monte pentru o fatare. (ex 1, 3, 4 monte pana cand a fost efectuata fatarea)."}}},
      {"lbInfoTopLactatii", {"Top-ul Lacatatiilor", {"Raport care prezinta o situatie comparativa a lactatiilor"}}},
      {"lbInfoVerificareConsangvinizare", {"Verificare Consangvinizare", {"Raport care afiseaza animalele selectate si arata daca au un grad de consangvinizare cu taurul selectat."}}},
      {"lbInfoAC", {"Anoestrus Calduri", {"Raport care afiseaza animalele care trebuiesc examinate medical deoarece nu au manifestat calduri dupa un anumit interval", "1. Animalele care au avut calduri si de la data ultimei calduri au trecut peste 30 zile fara sa manifeste calduri"}}},
      {"lbInfoAF", {"Anoestrus Fatare/Avort", {"Raport care afiseaza animalele care trebuiesc examinate medical deoarece nu au manifestat calduri dupa fatare", "1. Animalele care au fatat si de la data fatarii au trecut peste 60 zile fara sa manifeste calduri"}}},
      {"lbInfoAM", {"Anoestrus Monta", {"Raport care afiseaza animalele care trebuiesc examinate medical deoarece nu sunt gestante (confirmare gestatie = N) si nu au manifestat calduri dupa ultima monta", "Trebuie luate masuri de tratarea acestor animale, pentru a le readuce in circuitul reproductiv", "1. Animalele care au fost insamantate, controlul de gestatie este N si nu au manifestat calduri cel putin 60 zile de la data insamantarii"}}},
      {"lbInfoMR", {"Monte Repetate", {"Raport care ajuta la depistarea animalelor cu probleme de a ramane gestante, sau a operatorilor de insamantari incompententi", "1. Animalele care au cel putin un anumit numar de insamantari (monte), de ex. 4, si nu au confirmare gestatiei = G"}}},
      {"lbInfoMF", {"Monte Fecunde", {"Raport care prezinta o lista cu animale la care li sa stabilit confirmarea gestatiei = G", "1. Toate animalele care au fost insamantare, si prezinta confirmarea gestatiei = G.", "Raportul poate fi filtrat pentru a vedea si pe un anumit taur cate animale au ramas gestante"}}},
      {"lbInfoMT", {"Monte Per Taur", {"Raport care prezinta o lista cu insamantarile efectuate cu un anumit taur intr-o anumita perioada", "1. Toate insamantarile cu un anumit taur pe un interval"}}},
      {"lbInfoSG", {"Structura pe luni de gestatie", {"Raport care prezinta o sinteza a gestatiilor pe lunile din an", "1. Toate animalele (vaci sau juninci) care sunt gestante dintr-o anumita luna(insamantarea)"}}},
      {"lbInfoVPM", {"Varsta primei monte", {"Raport care prezinta o sinteza(un indicator) a varstei primei monte", "1. Toate animalele (vaci sau juninci) care au avut cel putin o monta"}}},
      {"lbInfoSCV", {"Structura pe categorii de varsta", {"Raport care prezinta o sinteza pe categorii a animalelor din ferma", "1. Toate animalele impartite pe categorii de varsta"}}},
      {"lbInfoDocumentIntrariIesiri", {"Document Intrari/Iesiri", {"Raport care prezinta toate intrarile/iesirile realizate pe o anumita perioada sub forma unui document de informare", "1. Toate intrarile/iesirile din intervalul selectat"}}},
      {"lbInfoDocumentInsamantari", {"Document Insamantari", {"Raport care prezinta toate insamantarile realizate pe o anumita perioada sub forma unui document de informare", "1. Toate insamantarile din intervalul selectat"}}},
      {"LbSpeedButton6", {"Document Insamantari", {"Raport care prezinta toate insamantarile realizate pe o anumita perioada sub forma unui document de informare", "1. Toate insamantarile din intervalul selectat"}}},
      {"lbInfoDocumentFatari", {"Document Fatari", {"Raport care prezinta toate fatarile realizate pe o anumita perioada sub forma unui document de informare", "1. Toate fatarile din intervalul selectat"}}},
      {"lbInfoIndicatoriReproductie", {"Raport Informare Indicatori Reproductie", {"Raport de Informare Indicatori Reproductie pentru autoritati."}}},
      {"lbInfoIndicatoriReproductieUser", {"Raport Informare Indicatori Reproductie", {"Raport de Informare Indicatori Reproductie pentru autoritati."}}},
      {"lbInfoJurnalEvenimente", {"Jurnal de Evenimente", {"Raport care prezinta toate evenimentele inregistrate pe o anumita perioada", "1. Toate evenimentele animalelor ordonate dupa data"}}},
  };
  const auto it = infos.find(aInfoButton);
  // The pointer leads into the static map, so it stays valid for the life of the program and the
  // caller must not delete it.
  return it == infos.end() ? nullptr : &it->second;
}

// The constructor uses this for imgbtnTratamente in place of the caption in the button table, so a
// change to that row's caption alone does not reach the screen.
std::string TratamenteCaption(bool aDetaliat) { return aDetaliat ? "Afectiuni si Tratamente" : "Tratamente"; }

// Creates the tabs first, then the button rows, then the description area. The callback serves the
// row with index 0 and may be empty, in which case Refresh disables that button and Start does
// nothing for it. Whether the reports can start is not asked here: the buttons keep Qt's default
// enabled state until Refresh runs.
TfrmRapoarte::TfrmRapoarte(std::function<void()> aTopLactatii, QWidget* aParent)
    : TfrmMasterBovaris("TfrmRapoarte", aParent), fTopLactatii(std::move(aTopLactatii)) {
  setObjectName("TfrmRapoarte");
  setWindowTitle("Rapoarte");
  auto* v = new QVBoxLayout(this);
  pcMain = new QTabWidget(this);
  pcMain->setObjectName("pcMain");
  // The stretch factors share the spare height 3 to 1 between the tabs and the description box
  // added further down. While the box is hidden the layout ignores it and the tabs get the whole
  // height.
  v->addWidget(pcMain, 3);
  // Both maps are needed only while building: one finds a page's grid by its key, the other counts
  // the rows already placed on that page.
  std::map<std::string, QGridLayout*> grids;
  std::map<std::string, int> counts;
  for (const auto& [name, caption] : CataloguePages()) {
    auto* page = new QWidget(pcMain);
    page->setObjectName(QString::fromStdString(name));
    auto* grid = new QGridLayout(page);
    // Without the alignment the grid would spread its rows and columns over the whole page; this
    // keeps them packed in the top left corner.
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grids[name] = grid;
    pcMain->addTab(page, QString::fromStdString(caption));
  }
  // Read once during construction, so a later change of the setting does not alter the caption of
  // a window that already exists.
  const bool detaliat = ReportEnvironment().useAfectiuniTratamenteDetaliat();
  for (const TCatalogueButton& b : CatalogueButtons()) {
    // The grid is the page's layout, so its parent widget is the page itself. An unknown page key
    // would make operator[] insert a null grid and this call would dereference it, which is why
    // the pages are created first and the keys must match.
    QWidget* page = grids[b.page]->parentWidget();
    // The counter starts at 0 for a new page and also advances for hidden rows, so showing or
    // hiding a row never moves the ones after it.
    const int n = counts[b.page]++;
    // Fills a page downwards, ten rows to a block, and each block takes three grid columns for
    // code, button and info. On the first page A22 is the thirteenth row, so n is 12, which gives
    // row 2 and column 3: its label is in column 3, the button in 4 and the info button in 5.
    const int row = n % 10, col = (n / 10) * 3;
    auto* code = new QLabel(QString::fromStdString(b.code), page);
    auto* button = new QPushButton(
        QString::fromStdString(b.name == "imgbtnTratamente" ? TratamenteCaption(detaliat) : b.caption), page);
    button->setObjectName(QString::fromStdString(b.name));
    button->setMinimumWidth(300);
    button->setStyleSheet("text-align: left; padding: 4px;");
    auto* info = new QToolButton(page);
    info->setObjectName(QString::fromStdString(b.info));
    info->setText("i");
    grids[b.page]->addWidget(code, row, col);
    grids[b.page]->addWidget(button, row, col + 1);
    grids[b.page]->addWidget(info, row, col + 2);
    // The element type is spelled out because the three pointers have different types and a bare
    // braced list could not be deduced. Hiding the widgets explicitly matters too: Qt would
    // otherwise show them along with their page.
    for (QWidget* w : std::initializer_list<QWidget*>{code, button, info}) w->setVisible(!b.hidden);
    // These maps only refer to the widgets, which belong to their Qt parent. Refresh looks up
    // every row of the button table in fButtons, so hidden buttons have to be recorded as well.
    fButtons[b.name] = button;
    fInfos[b.info] = info;
    // The row is captured by value, so the handler does not depend on the loop variable. Passing
    // the form as the context object ends the connection when the form is destroyed.
    connect(button, &QPushButton::clicked, this, [this, b] { Start(b); });
    const std::string infoName = b.info;
    connect(info, &QToolButton::clicked, this, [this, infoName] { ShowInfo(infoName); });
  }
  lRaportName = new QLabel(this);
  lRaportName->setObjectName("lRaportName");
  QFont f = lRaportName->font();
  f.setBold(true);
  lRaportName->setFont(f);
  mDescriere = new QPlainTextEdit(
      "Pentru detalii despre un raport apasati butonul din dreapta raportului (i).", this);
  mDescriere->setObjectName("mDescriere");
  mDescriere->setReadOnly(true);
  v->addWidget(lRaportName);
  v->addWidget(mDescriere, 1);
  // The title and the box start hidden, and ShowInfo reads the title's visibility to decide
  // whether the next click opens or closes them, so the two must change together.
  lRaportName->setVisible(false);
  mDescriere->setVisible(false);
  pcMain->setCurrentIndex(0);
  resize(1000, 640);
}

// The base class is set up first, and only then are the buttons matched to the reports that can
// start.
void TfrmRapoarte::Setup() {
  TfrmMasterBovaris::Setup();
  Refresh();
}

// Can be called again whenever the set of available reports may have changed, since each button's
// state is worked out afresh. It needs the constructor's fButtons entries, because a name missing
// there would give a null button.
void TfrmRapoarte::Refresh() {
  // A report button is enabled once its report can start.
  for (const TCatalogueButton& b : CatalogueButtons()) {
    bool on = false;
    // This row does not go through the report starter, so its own index says nothing about
    // availability. It needs both a callback and report 97 under CustomData, and with an empty
    // callback the availability check is skipped.
    if (b.index == 0)
      on = fTopLactatii && IsReportAvailable(TReportDispatch::CustomData, 97);
    else if (b.index < 0)
      on = true;
    else
      on = IsReportAvailable(b.dispatch, b.index);
    fButtons[b.name]->setEnabled(on);
  }
}

// Uses find and not operator[], so an unknown name yields null and leaves the map unchanged. The
// form keeps ownership of the returned button.
QPushButton* TfrmRapoarte::Button(const std::string& aName) const {
  const auto it = fButtons.find(aName);
  return it == fButtons.end() ? nullptr : it->second;
}
// The key is the info button's own object name, such as lbInfoCG, not the name of the report
// button next to it.
QToolButton* TfrmRapoarte::InfoButton(const std::string& aName) const {
  const auto it = fInfos.find(aName);
  return it == fInfos.end() ? nullptr : it->second;
}

// Shows or hides the title and description, and refills them in both cases. A name with no help
// entry returns before anything changes, so an open description stays as it was.
void TfrmRapoarte::ShowInfo(const std::string& aInfoButton) {
  const TCatalogueInfo* info = CatalogueInfo(aInfoButton);
  if (!info) return;
  // The toggle is shared by all info buttons: with the description open, a click on another one
  // that has an entry closes it. isVisible is also false while the window itself is not shown, so
  // a call made then always takes the opening branch.
  const bool show = !lRaportName->isVisible();
  lRaportName->setVisible(show);
  mDescriere->setVisible(show);
  // Limits the box to the space below the title's position less 50 pixels, but never under 60.
  // With a window height of 640 and the title at y 500 the limit is 90; at y 560 the difference is
  // 30, so 60 is used.
  mDescriere->setMaximumHeight(std::max(60, height() - lRaportName->y() - 50));
  lRaportName->setText(QString::fromStdString(info->name));
  // The lines are appended, so without clearing first they would pile up under the text of the
  // previous report.
  mDescriere->clear();
  for (const std::string& line : info->lines) mDescriere->appendPlainText(QString::fromStdString(line));
}

// The index is tested before the dispatch: zero and negative rows are finished before the report
// starter is fetched and so work without one. Only positive indexes reach the switch.
void TfrmRapoarte::Start(const TCatalogueButton& b) {
  // Exceptions must not escape from a slot into Qt's event loop, so the callback and the starter
  // calls all run inside this block.
  try {
    if (b.index == 0) {
      if (fTopLactatii) fTopLactatii();
      return;
    }
    if (b.index < 0) {
      if (ShellServices().messages) ShellServices().messages->ShowPlainMessage("Nefinalizat inca...");
      return;
    }
    IReportStarter* s = ReportStarter();
    // With no starter registered the click is dropped without a message.
    if (!s) return;
    // The dispatch picks the starter method and the index tells it which report: B4 calls
    // StartRaportMultiEvent(200) and D1 calls StartRaportDocument(153).
    switch (b.dispatch) {
      case TReportDispatch::New: s->StartReportNew(b.index); break;
      case TReportDispatch::MultiEvent: s->StartRaportMultiEvent(b.index); break;
      case TReportDispatch::Document: s->StartRaportDocument(b.index); break;
      // CustomData would end here and do nothing. The only row that uses it has index 0 and has
      // already returned, so a new CustomData row with a positive index would need its own case.
      default: break;
    }
  } catch (const std::exception& e) {
    // The message service is optional; when none is set, the error is swallowed and the window
    // stays usable.
    if (ShellServices().messages) ShellServices().messages->ShowErrorMessage(e.what());
  }
}

}  // namespace bovaris
