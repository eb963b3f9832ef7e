-- The catalog of the demo's fresh-food service counter. pondus-make-demo runs
-- this file in an empty SQLite database and reads each table back in the order
-- its rows are written here; that order decides which items the KELP and
-- MARTEN POS V8 databases and the BRAVUS export take, and the last-change
-- times each item gets.
--
-- Descriptions are the bytes a shop's Windows-1252 database holds. A byte
-- outside ASCII is written as a blob literal joined to the text, as in
-- 'COMT' || X'C9' for COMTE with an E acute, so that this file stays ASCII.

-- A department is a KELP menu group; its weighed items' EAN-13 codes start
-- with its prefix. A date flag of 1 prints the pack date on the label.
CREATE TABLE department (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    barcode_prefix TEXT NOT NULL CHECK (barcode_prefix GLOB '2[0-9]'),
    date_flag INTEGER NOT NULL CHECK (date_flag IN (0, 1))
) STRICT;

-- Every item has one price per level, a share of its retail price.
CREATE TABLE price_level (
    code TEXT PRIMARY KEY,
    description TEXT NOT NULL,
    other_description TEXT NOT NULL,
    percent_of_retail INTEGER NOT NULL CHECK (percent_of_retail BETWEEN 1 AND 100)
) STRICT;

-- The items a scale sells. Type PW is priced by weight (cents per kg), PP is
-- pre-packed (cents per pack).
CREATE TABLE item (
    department TEXT NOT NULL REFERENCES department (code),
    plu TEXT PRIMARY KEY CHECK (plu GLOB '[0-9]*' AND plu NOT GLOB '*[^0-9]*'),
    description TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('PW', 'PP')),
    cents INTEGER NOT NULL CHECK (cents > 0),
    shelf_life_days INTEGER NOT NULL CHECK (shelf_life_days BETWEEN 0 AND 999)
) STRICT;

-- Items of other types: the store databases hold them beside the weighed
-- items, and every export passes them over. The barcode stem is the EAN-13
-- code without its check digit.
CREATE TABLE other_item (
    plu TEXT PRIMARY KEY CHECK (plu GLOB '[0-9]*' AND plu NOT GLOB '*[^0-9]*'),
    description TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type NOT IN ('PW', 'PP')),
    cents INTEGER NOT NULL CHECK (cents > 0),
    barcode_stem TEXT NOT NULL
        CHECK (length(barcode_stem) = 12 AND barcode_stem NOT GLOB '*[^0-9]*')
) STRICT;

-- A promotion takes a share off every price level of an item. Its period,
-- counted from the day the demo is made: 'this week' and 'afternoons this
-- week' are running; 'ended' and 'upcoming' give the normal price, as a
-- shop's data has them.
CREATE TABLE promotion (
    plu TEXT PRIMARY KEY REFERENCES item (plu),
    percent_off INTEGER NOT NULL CHECK (percent_off BETWEEN 1 AND 99),
    period TEXT NOT NULL
        CHECK (period IN ('this week', 'afternoons this week', 'ended', 'upcoming'))
) STRICT;

INSERT INTO department (code, name, barcode_prefix, date_flag) VALUES
    ('BUT', 'BUTCHERY', '21', 1),
    ('POU', 'POULTRY', '22', 1),
    ('SEA', 'SEAFOOD', '23', 1),
    ('DEL', 'DELICATESSEN', '24', 1),
    ('CHE', 'CHEESE', '25', 1),
    ('SAL', 'SALADS', '26', 1),
    ('BAK', 'BAKERY', '27', 1),
    ('FRV', 'FRUIT & VEG', '28', 0),
    ('SPC', 'SPECIALS', '29', 1);

INSERT INTO price_level (code, description, other_description, percent_of_retail) VALUES
    ('P1', 'RETAIL', 'Retail price', 100),
    ('P2', 'MEMBER', 'Member price', 95),
    ('P3', 'WHOLESALE', 'Wholesale price', 85);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('BUT', '1001', 'BEEF RUMP STEAK', 'PW', 3290, 4),
    ('BUT', '1002', 'BEEF SIRLOIN STEAK', 'PW', 4290, 4),
    ('BUT', '1003', 'BEEF SCOTCH FILLET', 'PW', 5490, 4),
    ('BUT', '1004', 'BEEF EYE FILLET', 'PW', 6990, 4),
    ('BUT', '1005', 'BEEF T-BONE STEAK', 'PW', 3690, 4),
    ('BUT', '1006', 'BEEF MINCE, LEAN', 'PW', 1890, 2),
    ('BUT', '1007', 'BEEF MINCE, REGULAR', 'PW', 1390, 2),
    ('BUT', '1008', 'BEEF STIR FRY STRIPS', 'PW', 2490, 3),
    ('BUT', '1009', 'BEEF DICED CHUCK', 'PW', 1990, 3),
    ('BUT', '1010', 'BEEF BRISKET', 'PW', 2190, 5),
    ('BUT', '1011', 'BEEF SHORT RIBS', 'PW', 2490, 5),
    ('BUT', '1012', 'CORNED SILVERSIDE', 'PW', 1590, 7),
    ('BUT', '1013', 'BEEF OSSO BUCO', 'PW', 1790, 4),
    ('BUT', '1014', 'VEAL SCHNITZEL', 'PW', 3490, 3),
    ('BUT', '1015', 'VEAL CUTLETS', 'PW', 3890, 3),
    ('BUT', '1016', 'LAMB LOIN CHOPS', 'PW', 3690, 4),
    ('BUT', '1017', 'LAMB CUTLETS, FRENCHED', 'PW', 4990, 4),
    ('BUT', '1018', 'LAMB LEG, BONE IN', 'PW', 1790, 5),
    ('BUT', '1019', 'LAMB SHOULDER, ROLLED', 'PW', 1990, 5),
    ('BUT', '1020', 'LAMB SHANKS', 'PW', 1690, 5),
    ('BUT', '1021', 'LAMB MINCE', 'PW', 1790, 2),
    ('BUT', '1022', 'PORK LOIN CHOPS', 'PW', 1690, 4),
    ('BUT', '1023', 'PORK BELLY, ROLLED', 'PW', 2190, 4),
    ('BUT', '1024', 'PORK SCOTCH FILLET', 'PW', 1990, 4),
    ('BUT', '1025', 'PORK SPARE RIBS', 'PW', 1490, 4),
    ('BUT', '1026', 'PORK MINCE', 'PW', 1290, 2),
    ('BUT', '1027', 'BEEF SAUSAGES, THIN', 'PW', 1190, 3),
    ('BUT', '1028', 'PORK & FENNEL SAUSAGES', 'PW', 1490, 3),
    ('BUT', '1029', 'BEEF BURGERS 4PK', 'PP', 1100, 3),
    ('BUT', '1030', 'LAMB KOFTA SKEWERS 6PK', 'PP', 1450, 3),
    ('BUT', '1031', 'MARINATED BEEF KEBABS', 'PW', 2690, 3),
    ('BUT', '1032', 'WAGYU RUMP MB6', 'PW', 7990, 4);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('POU', '2001', 'CHICKEN BREAST FILLET', 'PW', 1390, 3),
    ('POU', '2002', 'CHICKEN THIGH FILLET', 'PW', 1490, 3),
    ('POU', '2003', 'CHICKEN DRUMSTICKS', 'PW', 690, 3),
    ('POU', '2004', 'CHICKEN WINGS', 'PW', 790, 3),
    ('POU', '2005', 'WHOLE CHICKEN, SIZE 16', 'PW', 590, 4),
    ('POU', '2006', 'CHICKEN MARYLAND', 'PW', 890, 3),
    ('POU', '2007', 'CHICKEN TENDERLOINS', 'PW', 1590, 3),
    ('POU', '2008', 'CHICKEN MINCE', 'PW', 1190, 2),
    ('POU', '2009', 'CHICKEN SCHNITZEL', 'PW', 1890, 3),
    ('POU', '2010', 'CHICKEN KIEV 2PK', 'PP', 990, 4),
    ('POU', '2011', 'CHICKEN SATAY SKEWERS', 'PW', 1990, 3),
    ('POU', '2012', 'CHICKEN LIVERS', 'PW', 690, 2),
    ('POU', '2013', 'FREE RANGE BREAST FILLET', 'PW', 1990, 3),
    ('POU', '2014', 'FREE RANGE WHOLE CHICKEN', 'PW', 990, 4),
    ('POU', '2015', 'TURKEY BREAST ROAST', 'PW', 2490, 4),
    ('POU', '2016', 'TURKEY MINCE', 'PW', 1490, 2),
    ('POU', '2017', 'DUCK BREAST', 'PW', 3990, 4),
    ('POU', '2018', 'WHOLE DUCK', 'PW', 1690, 5),
    ('POU', '2019', 'QUAIL, BONED 4PK', 'PP', 1690, 4),
    ('POU', '2020', 'CHICKEN SAUSAGES', 'PW', 1290, 3),
    ('POU', '2021', 'PERI PERI HALF CHICKEN', 'PP', 1200, 2),
    ('POU', '2022', 'CHICKEN STIR FRY', 'PW', 1690, 3);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('SEA', '3001', 'ATLANTIC SALMON FILLET', 'PW', 3490, 2),
    ('SEA', '3002', 'SALMON PORTION, SKIN OFF', 'PW', 3990, 2),
    ('SEA', '3003', 'SMOKED SALMON, SLICED', 'PW', 5990, 14),
    ('SEA', '3004', 'BARRAMUNDI FILLET', 'PW', 3690, 2),
    ('SEA', '3005', 'SNAPPER FILLET', 'PW', 4490, 2),
    ('SEA', '3006', 'FLATHEAD FILLET', 'PW', 4290, 2),
    ('SEA', '3007', 'BLUE-EYE TREVALLA FILLET', 'PW', 4990, 2),
    ('SEA', '3008', 'WHOLE SNAPPER', 'PW', 2490, 2),
    ('SEA', '3009', 'TUNA STEAK, SASHIMI', 'PW', 6490, 1),
    ('SEA', '3010', 'KING PRAWNS, COOKED', 'PW', 3990, 2),
    ('SEA', '3011', 'TIGER PRAWNS, GREEN', 'PW', 3490, 2),
    ('SEA', '3012', 'PRAWN MEAT, RAW', 'PW', 4290, 2),
    ('SEA', '3013', 'BLACK MUSSELS', 'PW', 990, 2),
    ('SEA', '3014', 'SCALLOPS, ROE ON', 'PW', 5990, 2),
    ('SEA', '3015', 'CALAMARI RINGS', 'PW', 1990, 2),
    ('SEA', '3016', 'SQUID TUBES', 'PW', 1690, 2),
    ('SEA', '3017', 'BABY OCTOPUS', 'PW', 1890, 2),
    ('SEA', '3018', 'ROCK OYSTERS, DOZEN', 'PP', 2400, 3),
    ('SEA', '3019', 'PACIFIC OYSTERS, DOZEN', 'PP', 1900, 3),
    ('SEA', '3020', 'BLUE SWIMMER CRAB COOKED', 'PW', 2990, 2),
    ('SEA', '3021', 'FISH CAKES 4PK', 'PP', 890, 3),
    ('SEA', '3022', 'CRUMBED FISH FILLETS', 'PW', 2290, 2),
    ('SEA', '3023', 'MARINARA MIX', 'PW', 2490, 2),
    ('SEA', '3024', 'SMOKED TROUT, WHOLE', 'PW', 3290, 10),
    ('SEA', '3025', 'LING FILLET', 'PW', 2990, 2);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('DEL', '40101', 'LEG HAM, OFF THE BONE', 'PW', 2490, 7),
    ('DEL', '40102', 'HONEY HAM, SHAVED', 'PW', 2290, 7),
    ('DEL', '40103', 'BLACK FOREST HAM', 'PW', 3290, 7),
    ('DEL', '40104', 'PROSCIUTTO, SLICED', 'PW', 6990, 14),
    ('DEL', '40105', 'HUNGARIAN SALAMI', 'PW', 2990, 21),
    ('DEL', '40106', 'MILANO SALAMI', 'PW', 3490, 21),
    ('DEL', '40107', 'CACCIATORE, MILD', 'PW', 3290, 21),
    ('DEL', '40108', 'PEPPERONI STICK', 'PW', 2690, 21),
    ('DEL', '40109', 'MORTADELLA, PISTACHIO', 'PW', 2190, 10),
    ('DEL', '40110', 'PASTRAMI, SLICED', 'PW', 4290, 7),
    ('DEL', '40111', 'ROAST BEEF, RARE', 'PW', 4490, 5),
    ('DEL', '40112', 'CHICKEN BREAST, SHAVED', 'PW', 2690, 5),
    ('DEL', '40113', 'TURKEY BREAST, SHAVED', 'PW', 2990, 5),
    ('DEL', '40114', 'KRANSKY', 'PW', 1890, 14),
    ('DEL', '40115', 'CONTINENTAL FRANKFURTS', 'PW', 1490, 14),
    ('DEL', '40116', 'CHORIZO, SPANISH', 'PW', 3690, 21),
    ('DEL', '40117', 'CHICKEN LIVER PAT' || X'C9', 'PW', 2990, 7),
    ('DEL', '40118', 'DUCK & ORANGE PAT' || X'C9', 'PW', 4990, 7),
    ('DEL', '40119', 'PAT' || X'C9' || ' DE CAMPAGNE', 'PW', 3990, 7),
    ('DEL', '40120', 'SMOKED CHICKEN BREAST', 'PW', 3290, 7),
    ('DEL', '40121', 'KALAMATA OLIVES', 'PW', 1890, 30),
    ('DEL', '40122', 'GREEN OLIVES, STUFFED', 'PW', 1990, 30),
    ('DEL', '40123', 'SUN DRIED TOMATOES', 'PW', 3290, 21),
    ('DEL', '40124', 'MARINATED ARTICHOKES', 'PW', 3490, 14),
    ('DEL', '40125', 'CHARGRILLED CAPSICUM', 'PW', 2490, 14),
    ('DEL', '40126', 'JALAPE' || X'D1' || 'O PEPPERS', 'PW', 1990, 30),
    ('DEL', '40127', 'DOLMADES', 'PW', 2290, 14),
    ('DEL', '40128', 'HUMMUS DIP 250G', 'PP', 650, 10),
    ('DEL', '40129', 'TZATZIKI DIP 250G', 'PP', 650, 10),
    ('DEL', '40130', 'TARAMASALATA 250G', 'PP', 690, 10),
    ('DEL', '40131', 'BACON, MIDDLE RASHERS', 'PW', 1890, 10),
    ('DEL', '40132', 'BACON, SHORTCUT', 'PW', 2290, 10);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('CHE', '41101', 'TASTY CHEDDAR', 'PW', 1690, 30),
    ('CHE', '41102', 'VINTAGE CHEDDAR', 'PW', 2890, 60),
    ('CHE', '41103', 'SMOKED CHEDDAR', 'PW', 2690, 30),
    ('CHE', '41104', 'BABY SWISS', 'PW', 3290, 30),
    ('CHE', '41105', 'SWISS EMMENTAL', 'PW', 3690, 30),
    ('CHE', '41106', 'GRUY' || X'C8' || 'RE', 'PW', 5490, 45),
    ('CHE', '41107', 'PARMIGIANO REGGIANO', 'PW', 5990, 90),
    ('CHE', '41108', 'GRANA PADANO', 'PW', 3990, 90),
    ('CHE', '41109', 'PECORINO ROMANO', 'PW', 4290, 90),
    ('CHE', '41110', 'DOUBLE CREAM BRIE', 'PW', 3490, 21),
    ('CHE', '41111', 'CAMEMBERT', 'PW', 3290, 21),
    ('CHE', '41112', 'TRIPLE CREAM BRIE', 'PW', 4290, 21),
    ('CHE', '41113', 'GORGONZOLA DOLCE', 'PW', 4490, 14),
    ('CHE', '41114', 'ROQUEFORT', 'PW', 6990, 28),
    ('CHE', '41115', 'GOUDA, AGED', 'PW', 3690, 60),
    ('CHE', '41116', 'EDAM', 'PW', 2490, 45),
    ('CHE', '41117', 'HALOUMI', 'PW', 2990, 30),
    ('CHE', '41118', 'FETA, DANISH', 'PW', 1990, 30),
    ('CHE', '41119', 'FETA, GREEK SHEEP', 'PW', 2990, 30),
    ('CHE', '41120', 'BOCCONCINI', 'PW', 2790, 10),
    ('CHE', '41121', 'FRESH RICOTTA', 'PW', 1490, 7),
    ('CHE', '41122', 'MASCARPONE 250G', 'PP', 750, 21),
    ('CHE', '41123', 'MANCHEGO', 'PW', 5290, 60),
    ('CHE', '41124', 'COMT' || X'C9', 'PW', 5990, 45),
    ('CHE', '41125', 'DANISH BLUE', 'PW', 3290, 21);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('SAL', '5001', 'POTATO SALAD, CREAMY', 'PW', 1290, 3),
    ('SAL', '5002', 'COLESLAW', 'PW', 1190, 3),
    ('SAL', '5003', 'GREEK SALAD', 'PW', 1990, 2),
    ('SAL', '5004', 'PASTA SALAD, PESTO', 'PW', 1490, 3),
    ('SAL', '5005', 'CURRIED RICE SALAD', 'PW', 1390, 3),
    ('SAL', '5006', 'BEETROOT & FETA SALAD', 'PW', 1890, 3),
    ('SAL', '5007', 'TABOULI', 'PW', 1690, 2),
    ('SAL', '5008', 'QUINOA & KALE SALAD', 'PW', 2290, 3),
    ('SAL', '5009', 'CAESAR SALAD', 'PW', 1990, 2),
    ('SAL', '5010', 'ROAST PUMPKIN SALAD', 'PW', 1890, 3),
    ('SAL', '5011', 'WALDORF SALAD', 'PW', 1790, 2),
    ('SAL', '5012', 'THAI BEEF SALAD', 'PW', 2690, 2),
    ('SAL', '5013', 'SEAFOOD SALAD', 'PW', 3290, 2),
    ('SAL', '5014', 'EGG & CHIVE SALAD', 'PW', 1490, 2),
    ('SAL', '5015', 'CHICKPEA SALAD', 'PW', 1390, 3),
    ('SAL', '5016', 'ASIAN NOODLE SALAD', 'PW', 1590, 3),
    ('SAL', '5017', 'CAPRESE SALAD', 'PW', 2490, 2),
    ('SAL', '5018', 'LENTIL SALAD', 'PW', 1390, 3),
    ('SAL', '5019', 'ROAST VEGETABLE SALAD', 'PW', 1790, 3),
    ('SAL', '5020', 'GARDEN SALAD CUP', 'PP', 550, 2);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('BAK', '60101', 'SOURDOUGH, WHITE', 'PW', 890, 3),
    ('BAK', '60102', 'SOURDOUGH RYE', 'PW', 990, 3),
    ('BAK', '60103', 'WHOLEMEAL COB', 'PW', 790, 3),
    ('BAK', '60104', 'OLIVE CIABATTA', 'PW', 1190, 2),
    ('BAK', '60105', 'TURKISH BREAD', 'PW', 690, 2),
    ('BAK', '60106', 'FRUIT LOAF, SLICED', 'PW', 1090, 4),
    ('BAK', '60107', 'DINNER ROLLS', 'PW', 890, 2),
    ('BAK', '60108', 'BUTTER CROISSANTS', 'PW', 2490, 2),
    ('BAK', '60109', 'DANISH PASTRIES', 'PW', 2290, 2),
    ('BAK', '60110', 'ANZAC BISCUITS', 'PW', 1990, 14),
    ('BAK', '60111', 'SHORTBREAD', 'PW', 2490, 21),
    ('BAK', '60112', 'ALMOND BISCOTTI', 'PW', 3290, 30),
    ('BAK', '60113', 'CHOCOLATE BROWNIES', 'PW', 2690, 5),
    ('BAK', '60114', 'CARROT CAKE SLICE', 'PW', 2490, 4),
    ('BAK', '60115', 'LEMON SLICE', 'PW', 2290, 5),
    ('BAK', '60116', 'CARAMEL SLICE', 'PW', 2490, 5),
    ('BAK', '60117', 'BLUEBERRY MUFFINS', 'PW', 1890, 3),
    ('BAK', '60118', 'SCONES, PLAIN', 'PW', 1490, 2),
    ('BAK', '60119', 'BANANA BREAD', 'PW', 1690, 4),
    ('BAK', '60120', 'PAIN AU CHOCOLAT 2PK', 'PP', 690, 2),
    ('BAK', '60121', 'QUICHE LORRAINE', 'PW', 2490, 3),
    ('BAK', '60122', 'SAUSAGE ROLLS', 'PW', 1990, 3);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('FRV', '7001', 'BANANAS, CAVENDISH', 'PW', 349, 5),
    ('FRV', '7002', 'APPLES, ROYAL GALA', 'PW', 499, 14),
    ('FRV', '7003', 'APPLES, GRANNY SMITH', 'PW', 449, 14),
    ('FRV', '7004', 'APPLES, FUJI', 'PW', 599, 14),
    ('FRV', '7005', 'PEARS, PACKHAM', 'PW', 449, 10),
    ('FRV', '7006', 'ORANGES, NAVEL', 'PW', 399, 14),
    ('FRV', '7007', 'MANDARINS, IMPERIAL', 'PW', 599, 10),
    ('FRV', '7008', 'LEMONS', 'PW', 699, 21),
    ('FRV', '7009', 'LIMES', 'PW', 1290, 14),
    ('FRV', '7010', 'GRAPES, RED SEEDLESS', 'PW', 799, 7),
    ('FRV', '7011', 'GRAPES, WHITE SEEDLESS', 'PW', 799, 7),
    ('FRV', '7012', 'KIWI FRUIT', 'PW', 899, 14),
    ('FRV', '7013', 'NECTARINES, WHITE', 'PW', 699, 5),
    ('FRV', '7014', 'PEACHES, YELLOW', 'PW', 699, 5),
    ('FRV', '7015', 'PLUMS, BLOOD', 'PW', 799, 5),
    ('FRV', '7016', 'CHERRIES', 'PW', 1999, 5),
    ('FRV', '7017', 'TOMATOES, TRUSS', 'PW', 699, 7),
    ('FRV', '7018', 'TOMATOES, ROMA', 'PW', 599, 7),
    ('FRV', '7019', 'CUCUMBER, LEBANESE', 'PW', 599, 7),
    ('FRV', '7020', 'CAPSICUM, RED', 'PW', 899, 7),
    ('FRV', '7021', 'ZUCCHINI', 'PW', 599, 7),
    ('FRV', '7022', 'EGGPLANT', 'PW', 699, 7),
    ('FRV', '7023', 'CARROTS', 'PW', 249, 14),
    ('FRV', '7024', 'POTATOES, WASHED', 'PW', 299, 21),
    ('FRV', '7025', 'SWEET POTATO, GOLD', 'PW', 449, 21),
    ('FRV', '7026', 'ONIONS, BROWN', 'PW', 299, 30),
    ('FRV', '7027', 'ONIONS, RED', 'PW', 399, 30),
    ('FRV', '7028', 'GARLIC, LOCAL', 'PW', 2990, 30),
    ('FRV', '7029', 'GINGER, FRESH', 'PW', 1990, 21),
    ('FRV', '7030', 'MUSHROOMS, CUP', 'PW', 1290, 5),
    ('FRV', '7031', 'MUSHROOMS, SWISS BROWN', 'PW', 1490, 5),
    ('FRV', '7032', 'PUMPKIN, BUTTERNUT', 'PW', 299, 21),
    ('FRV', '7033', 'BROCCOLI', 'PW', 699, 5),
    ('FRV', '7034', 'GREEN BEANS', 'PW', 999, 5),
    ('FRV', '7035', 'AVOCADO, HASS', 'PW', 1290, 5),
    ('FRV', '7036', 'BERRY MIX PUNNET 250G', 'PP', 500, 4);

INSERT INTO item (department, plu, description, type, cents, shelf_life_days) VALUES
    ('SPC', '100842', 'HAM, HALF LEG ON BONE', 'PW', 1990, 14),
    ('SPC', '100915', 'PORCHETTA, ROLLED', 'PW', 3490, 5),
    ('SPC', '200450', 'BBQ FAMILY PACK', 'PP', 3990, 3);

INSERT INTO other_item (plu, description, type, cents, barcode_stem) VALUES
    ('9001', 'CARRY BAG, PAPER', 'NS', 20, '930061290011'),
    ('9002', 'COOLER BAG', 'NS', 450, '930061290028'),
    ('9003', 'ICE BAG 5KG', 'NS', 550, '930061290035'),
    ('9004', 'CHARCOAL 4KG', 'NS', 1490, '930061290042'),
    ('9005', 'GIFT CARD $50', 'GC', 5000, '930061290059'),
    ('9006', 'HOME DELIVERY FEE', 'SV', 995, '930061290066');

INSERT INTO promotion (plu, percent_off, period) VALUES
    ('1003', 15, 'this week'),
    ('1027', 20, 'this week'),
    ('2001', 20, 'this week'),
    ('2011', 25, 'afternoons this week'),
    ('3001', 10, 'this week'),
    ('3010', 15, 'afternoons this week'),
    ('40101', 10, 'this week'),
    ('40117', 20, 'this week'),
    ('41110', 15, 'this week'),
    ('5001', 30, 'afternoons this week'),
    ('60108', 40, 'afternoons this week'),
    ('7016', 25, 'this week'),
    ('1016', 15, 'ended'),
    ('2017', 10, 'upcoming');
