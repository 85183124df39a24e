// The words a German dent-repair workshop's records are made of: names, addresses, cars, damage
// and invoice lines. Long entries stand beside short ones on purpose, so that a list meets the
// lengths people really type (a fleet's company name, a variant with its engine and trim).

export const FIRST_NAMES = [
  'Anna', 'Andreas', 'Ayşe', 'Benjamin', 'Birgit', 'Christian', 'Claudia', 'Daniel', 'Dirk', 'Elena',
  'Elisabeth', 'Emil', 'Felix', 'Franziska', 'Friedrich', 'Gabriele', 'Georg', 'Hannah', 'Hans-Jürgen', 'Heike',
  'Ingrid', 'Jan', 'Jana', 'Jörg', 'Jonas', 'Julia', 'Karl-Heinz', 'Katharina', 'Klaus', 'Laura',
  'Lea', 'Lukas', 'Marie', 'Markus', 'Martina', 'Matthias', 'Maximilian', 'Mehmet', 'Michael', 'Monika',
  'Niklas', 'Nicole', 'Oliver', 'Paul', 'Petra', 'Philipp', 'Renate', 'Sabine', 'Sandra', 'Sebastian',
  'Simone', 'Sophie', 'Stefan', 'Susanne', 'Thomas', 'Tim', 'Ursula', 'Uwe', 'Valentina', 'Wolfgang',
  'Anne-Kathrin', 'Björn', 'Dragan', 'Ewa', 'Goran', 'Luca', 'Marco', 'Nikola', 'Özlem', 'Zoran',
];

export const LAST_NAMES = [
  'Müller', 'Schmidt', 'Schneider', 'Fischer', 'Weber', 'Meyer', 'Wagner', 'Becker', 'Schulz', 'Hoffmann',
  'Schäfer', 'Koch', 'Bauer', 'Richter', 'Klein', 'Wolf', 'Schröder', 'Neumann', 'Schwarz', 'Zimmermann',
  'Braun', 'Krüger', 'Hofmann', 'Hartmann', 'Lange', 'Schmitt', 'Werner', 'Schmitz', 'Krause', 'Meier',
  'Lehmann', 'Schmid', 'Schulze', 'Maier', 'Köhler', 'Herrmann', 'König', 'Walter', 'Mayer', 'Huber',
  'Kaiser', 'Fuchs', 'Peters', 'Lang', 'Scholz', 'Möller', 'Weiß', 'Jung', 'Hahn', 'Schubert',
  'Vogel', 'Friedrich', 'Keller', 'Günther', 'Frank', 'Berger', 'Winkler', 'Roth', 'Beck', 'Lorenz',
  'Baumann', 'Franke', 'Albrecht', 'Schuster', 'Simon', 'Ludwig', 'Böhm', 'Winter', 'Kraus', 'Martin',
  'Schumacher', 'Krämer', 'Vogt', 'Stein', 'Jäger', 'Otto', 'Sommer', 'Groß', 'Seidel', 'Heinrich',
  'Yılmaz', 'Kaya', 'Nowak', 'Kowalski', 'Popović', 'Horvat', 'Rossi', 'Papadopoulos',
  'Freiherr von Hohenberg-Stauffenfeld', 'Schultze-Wendeborn', 'Meyer-Lüdenscheidt', 'Obermaier-Kleinschmidt',
];

export const STREETS = [
  'Hauptstraße', 'Schulstraße', 'Gartenstraße', 'Bahnhofstraße', 'Dorfstraße', 'Bergstraße', 'Birkenweg',
  'Lindenstraße', 'Kirchstraße', 'Waldstraße', 'Ringstraße', 'Schillerstraße', 'Goethestraße', 'Amselweg',
  'Jahnstraße', 'Wiesenweg', 'Am Sportplatz', 'Industriestraße', 'Friedrich-Ebert-Straße', 'Mozartstraße',
  'Im Gewerbegebiet Nord', 'Carl-Friedrich-Gauß-Straße', 'An der Alten Ziegelei', 'Oberer Mühlenweg',
  'Kaiser-Wilhelm-Ring', 'Theodor-Heuss-Allee', 'Zum Sonnenhang', 'Rosenheimer Landstraße',
  'Dr.-Konrad-Adenauer-Straße', 'Hinter den Gärten',
];

// Postal code and town; a few with long official names.
export const TOWNS = [
  ['80331', 'München'], ['81669', 'München'], ['85221', 'Dachau'], ['85354', 'Freising'],
  ['86150', 'Augsburg'], ['90402', 'Nürnberg'], ['93047', 'Regensburg'], ['94032', 'Passau'],
  ['83022', 'Rosenheim'], ['82362', 'Weilheim in Oberbayern'], ['84028', 'Landshut'], ['87435', 'Kempten (Allgäu)'],
  ['89073', 'Ulm'], ['70173', 'Stuttgart'], ['71032', 'Böblingen'], ['72070', 'Tübingen'],
  ['76133', 'Karlsruhe'], ['79098', 'Freiburg im Breisgau'], ['60311', 'Frankfurt am Main'], ['65183', 'Wiesbaden'],
  ['55116', 'Mainz'], ['68159', 'Mannheim'], ['50667', 'Köln'], ['40213', 'Düsseldorf'],
  ['44135', 'Dortmund'], ['45127', 'Essen'], ['48143', 'Münster'], ['30159', 'Hannover'],
  ['38100', 'Braunschweig'], ['20095', 'Hamburg'], ['21244', 'Buchholz in der Nordheide'], ['28195', 'Bremen'],
  ['24103', 'Kiel'], ['10115', 'Berlin'], ['14467', 'Potsdam'], ['01067', 'Dresden'],
  ['04109', 'Leipzig'], ['99084', 'Erfurt'], ['06108', 'Halle (Saale)'], ['18055', 'Rostock'],
  ['61348', 'Bad Homburg vor der Höhe'], ['97070', 'Würzburg'], ['95444', 'Bayreuth'], ['92637', 'Weiden in der Oberpfalz'],
];

export const COMPANY_PATTERNS = [
  (last, town) => `Autohaus ${last} GmbH`,
  (last, town) => `${last} Logistik GmbH & Co. KG`,
  (last, town) => `Autovermietung ${town} GmbH`,
  (last, town) => `${last} & Söhne Transporte`,
  (last, town) => `Pflegedienst ${last} gGmbH`,
  (last, town) => `Stadtwerke ${town} GmbH`,
  (last, town) => `Karosserie- und Lackierzentrum ${town} Meisterbetrieb GmbH & Co. KG`,
  (last, town) => `${last} Bauunternehmung GmbH`,
  (last, town) => `Taxi-Zentrale ${town} eG`,
  (last, town) => `Elektro ${last} e. K.`,
  (last, town) => `${last} Immobilienverwaltung und Hausmeisterservice GmbH`,
  (last, town) => `Fahrschule ${last}`,
  (last, town) => `Gebrauchtwagenzentrum ${town} ${last} GmbH`,
  (last, town) => `Kurierdienst ${last} UG (haftungsbeschränkt)`,
];

export const MAIL_DOMAINS = ['web.de', 'gmx.de', 'gmail.com', 't-online.de', 'outlook.de', 'posteo.de', 'freenet.de'];

export const CUSTOMER_NOTES = [
  'Stammkunde, bitte vor Abholung anrufen.',
  'Rechnung bitte per E-Mail.',
  'Nur vormittags erreichbar.',
  'Flottenkunde: Sammelrechnung am Monatsende, Freigabe durch Fuhrparkleitung.',
  'Zahlt bar bei Abholung.',
  'Schlüsselübergabe über den Nachbarn (Hausnummer 14).',
];

// Make, then its models with the variants a registration certificate names.
export const CARS = [
  ['Volkswagen', [['Golf', ['1.5 eTSI Life', '2.0 TDI Style DSG', 'GTI Clubsport']], ['Passat Variant', ['2.0 TDI Business DSG', '1.5 TSI Elegance']],
    ['Tiguan', ['2.0 TDI 4MOTION R-Line', '1.5 eTSI Life']], ['ID.4', ['Pro Performance 77 kWh']], ['Polo', ['1.0 TSI Move']], ['T6.1 Multivan', ['2.0 TDI Comfortline lang']]]],
  ['Audi', [['A4 Avant', ['40 TDI quattro S line S tronic', '35 TFSI advanced']], ['A6 Limousine', ['50 TDI quattro Sport']], ['Q5 Sportback', ['45 TFSI quattro S line']], ['A3 Sportback', ['30 TFSI']]]],
  ['BMW', [['3er Touring', ['320d xDrive M Sport', '318i Advantage']], ['5er Limousine', ['520d Luxury Line']], ['X3', ['xDrive20d M Sportpaket']], ['1er', ['118i Sport Line']], ['i4', ['eDrive40 Gran Coupé']]]],
  ['Mercedes-Benz', [['C-Klasse T-Modell', ['C 220 d 4MATIC AMG Line', 'C 200 Avantgarde']], ['E-Klasse Limousine', ['E 300 e Exclusive']], ['GLC', ['GLC 300 e 4MATIC Coupé']], ['A-Klasse', ['A 180 Progressive']], ['Vito Tourer', ['116 CDI PRO lang']]]],
  ['Opel', [['Astra Sports Tourer', ['1.2 Turbo Elegance']], ['Corsa', ['1.2 Edition']], ['Insignia Grand Sport', ['2.0 Diesel Business Elegance']], ['Mokka', ['1.2 DI Turbo GS Line']]]],
  ['Ford', [['Focus Turnier', ['1.0 EcoBoost Hybrid ST-Line X']], ['Kuga', ['2.5 PHEV Titanium']], ['Fiesta', ['1.0 EcoBoost Cool & Connect']], ['Transit Custom', ['2.0 TDCi Trend L1H1']]]],
  ['Škoda', [['Octavia Combi', ['2.0 TDI Style DSG', 'RS 2.0 TSI']], ['Superb Combi', ['2.0 TDI L&K 4x4']], ['Fabia', ['1.0 TSI Drive']], ['Enyaq', ['iV 80 Sportline']]]],
  ['Seat', [['Leon Sportstourer', ['1.5 eTSI FR']], ['Ibiza', ['1.0 TSI Style']]]],
  ['Cupra', [['Formentor', ['VZ 2.0 TSI 4Drive']]]],
  ['Toyota', [['Corolla Touring Sports', ['2.0 Hybrid Team D']], ['RAV4', ['2.5 Hybrid Style Selection']], ['Yaris', ['1.5 Hybrid Comfort']]]],
  ['Hyundai', [['Tucson', ['1.6 T-GDI Plug-in-Hybrid Prime']], ['i30 Kombi', ['1.5 T-GDI Trend']]]],
  ['Kia', [['Sportage', ['1.6 T-GDI HEV Spirit']], ['Ceed Sportswagon', ['1.5 T-GDI Vision']]]],
  ['Renault', [['Mégane Grandtour', ['TCe 140 Techno']], ['Clio', ['TCe 90 Evolution']]]],
  ['Peugeot', [['308 SW', ['PureTech 130 Allure Pack']], ['3008', ['Hybrid4 300 GT']]]],
  ['Tesla', [['Model 3', ['Long Range Dual Motor AWD']], ['Model Y', ['Maximale Reichweite Allradantrieb']]]],
  ['Porsche', [['911 Carrera', ['4S Cabriolet']], ['Macan', ['T']], ['Taycan', ['4 Cross Turismo']]]],
  ['Volvo', [['V60', ['B4 Diesel Plus Dark Geartronic']], ['XC60', ['T6 Recharge AWD Ultimate']]]],
  ['Mazda', [['CX-5', ['e-SKYACTIV G 165 Advantage']]]],
  ['Fiat', [['500', ['1.0 Hybrid Dolcevita']], ['Ducato', ['Kastenwagen 35 L3H2 140']]]],
  ['Dacia', [['Duster', ['TCe 130 Journey']]]],
];

export const COLORS = [
  'Schwarz', 'Weiß', 'Silber', 'Grau', 'Blau', 'Rot', 'Mondsteinsilber Metallic', 'Tornadorot',
  'Deep Black Perleffekt', 'Reflexsilber Metallic', 'Mythosschwarz Metallic', 'Gletscherweiß Metallic',
  'Polarweiß uni', 'Nachtblau Metallic', 'Indiumgrau Metallic', 'Kings Red Metallic', 'Daytonagrau Perleffekt',
];

// District codes of registration plates, matching the towns above loosely.
export const PLATE_CODES = [
  'M', 'DAH', 'FS', 'A', 'N', 'R', 'PA', 'RO', 'WM', 'LA', 'KE', 'UL', 'S', 'BB', 'TÜ', 'KA', 'FR', 'F',
  'WI', 'MZ', 'MA', 'K', 'D', 'DO', 'E', 'MS', 'H', 'BS', 'HH', 'WL', 'HB', 'KI', 'B', 'P', 'DD', 'L',
  'EF', 'HAL', 'HRO', 'HG', 'WÜ', 'BT', 'WEN', 'STA', 'GAP', 'ED', 'EBE', 'TS',
];

export const VEHICLE_NOTES = [
  'Leasingfahrzeug, Schadensmeldung an Leasinggeber.',
  'Folierte Motorhaube – Folie vor Reparatur abnehmen.',
  'Keramikversiegelung, nur mit pH-neutralem Reiniger.',
  'Zweitschlüssel im Handschuhfach.',
];

export const DAMAGE_TYPES = ['Hagelschaden', 'Parkschaden', 'Unfallschaden', 'Vandalismus', 'Sonstiges'];

// Pieces of a damage description; a description is built from them until it is long enough.
export const DAMAGE_OPENINGS = {
  Hagelschaden: ['Hagelschaden nach Unwetter', 'Hagelschaden komplett', 'Hagel vom Wochenende', 'Hagelschaden Dach und Motorhaube'],
  Parkschaden: ['Parkdelle', 'Delle durch Einkaufswagen', 'Türkantenschlag auf dem Parkplatz', 'Parkrempler'],
  Unfallschaden: ['Leichter Auffahrschaden', 'Seitlicher Streifschaden', 'Wildschaden (Reh)', 'Anstoß an Poller'],
  Vandalismus: ['Vandalismus', 'Mutwillige Dellen in der Nacht', 'Fußtritte gegen die Fahrertür'],
  Sonstiges: ['Delle unbekannter Herkunft', 'Ast auf Dach gefallen', 'Druckstelle durch Dachbox'],
};
export const DAMAGE_PARTS = [
  'Dach', 'Motorhaube', 'Heckklappe', 'Kotflügel vorne links', 'Kotflügel vorne rechts', 'Fahrertür',
  'Beifahrertür', 'Tür hinten links', 'Tür hinten rechts', 'Seitenwand hinten links', 'Seitenwand hinten rechts',
  'A-Säule links', 'Dachholm rechts', 'Kofferraumdeckel', 'Schweller links',
];
export const DAMAGE_DETAILS = [
  'ca. {n} Dellen bis 20 mm', 'Lack unbeschädigt', '{n} Dellen, teils an der Sicke', 'eine Delle ca. 40 mm mit Knick',
  'Kunde wünscht Reparatur ohne Lackierung', 'Gutachten liegt vor', 'Fotos vom Kunden per E-Mail erhalten',
  'Dachhimmel muss ausgebaut werden', 'Zugang über Rückleuchte', 'Klebetechnik nötig, Doppelblech',
  'Versicherung hat Kostenübernahme bestätigt', 'Ersatzwagen gewünscht', 'Termin nach Absprache mit Fuhrpark',
];

export const INSURERS = [
  'HUK-COBURG', 'Allianz Versicherungs-AG', 'AXA', 'R+V Versicherung', 'Württembergische', 'DEVK',
  'LVM Versicherung', 'Provinzial', 'Generali', 'VHV Allgemeine Versicherung AG', 'ERGO', 'Versicherungskammer Bayern',
];

export const INTERNAL_NOTES = [
  'Kunde bringt Fahrzeug selbst.',
  'Hol- und Bringservice vereinbart.',
  'Kostenvoranschlag an Versicherung geschickt, Rückmeldung abwarten.',
  'Leihwagen Nr. 3 reserviert.',
  'Vorschaden an Stoßstange dokumentiert, nicht Teil des Auftrags.',
  'Teile bestellt (Clips Dachhimmel, Rückleuchtendichtung).',
  'Kunde möchte Rechnung an Arbeitgeber, Adresse im Auftrag prüfen.',
];

export const REPAIR_LOCATIONS = ['Werkstatt', 'Halle 2', 'Beim Kunden vor Ort', 'Hagelzentrum Zelt A'];

export const EMPLOYEES = [
  ['Markus', 'Leitner', 'Werkstattmeister'],
  ['Dragan', 'Popović', 'Ausbeultechniker'],
  ['Jonas', 'Brandstätter', 'Ausbeultechniker'],
  ['Ewa', 'Nowak', 'Ausbeultechnikerin'],
  ['Tim', 'Schultze-Wendeborn', 'Auszubildender'],
  ['Sabine', 'Kernbichler', 'Büro und Kundenannahme'],
];

// Description, unit, quantities, price range in cents.
export const INVOICE_LINES = [
  ['Ausbeulen ohne Lackieren (PDR) {part}', 'Pauschal', ['1'], [9000, 45000]],
  ['Hagelschadenreparatur {part} nach Dellenmatrix', 'Pauschal', ['1'], [35000, 240000]],
  ['Demontage und Montage Dachhimmel', 'Std.', ['1.5', '2', '2.5'], [8900, 9900]],
  ['Demontage und Montage Rückleuchten und Verkleidungen', 'Std.', ['0.5', '1'], [8900, 9900]],
  ['Klebetechnik / Zugtechnik {part}', 'Std.', ['1', '1.5'], [9500, 11500]],
  ['Kleinmaterial, Klebstoff und Clips', 'Pauschal', ['1'], [1500, 4500]],
  ['Fahrzeugaufbereitung innen und außen', 'Pauschal', ['1'], [4900, 12900]],
  ['Smart-Repair Lackausbesserung {part}', 'Stk.', ['1', '2'], [6500, 14500]],
  ['Hol- und Bringservice', 'Pauschal', ['1'], [2500, 4900]],
  ['Leihwagen', 'Tag', ['1', '2', '3', '5'], [3500, 4900]],
];

export const CANCELLATION_REASONS = [
  'Falsche Rechnungsanschrift, neu ausgestellt.',
  'Leistung doppelt berechnet.',
  'Rechnung an Versicherung statt an Halter.',
];
