/*
 * Holds the fixed Portuguese word lists from which the data builder makes its rows. Each accessor
 * builds a function-local static vector on its first call and returns a reference to it, so every
 * caller shares one copy for the life of the program and the string literals behind the pointers
 * never go away. The families supply the codes that groups refer to. Each group carries an account
 * code, a default unit and the item and variant words that material names are combined from. The
 * people, equipment, supplier and brand lists are only drawn from at random.
 */
#include "hostdb/build/Catalog.h"

namespace hostdb::catalog {

// Ten families with codes 1 to 10. Each catalogue group's family field is one of these codes, and
// the data builder writes NORVA_MAT.FAMILIA from this list before it writes the catalogue's
// groups.
const std::vector<FamilyNames>& families() {
    // The order here is the order in which the rows are inserted.
    static const std::vector<FamilyNames> f = {
        {1, "MATERIAL DE ESCRITÓRIO"}, {2, "MATERIAL DE LIMPEZA E COPA"}, {3, "FERRAMENTAS"},
        {4, "MATERIAL ELÉTRICO"},      {5, "MATERIAL HIDRÁULICO"},        {6, "EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL"},
        {7, "INFORMÁTICA"},            {8, "PEÇAS MECÂNICAS"},            {9, "LUBRIFICANTES E QUÍMICOS"},
        {10, "SERVIÇOS"}};
    return f;
}

// Twenty-eight groups, in the field order of GroupNames. Every account value is a CONTA number of
// the data builder's chart of accounts, and the builder also writes it as the group's commitment
// code and copies it to each material as its account.
const std::vector<GroupNames>& groups() {
    // The data builder marks the groups (1, 4) and (9, 3) inactive and caps them at two generated
    // materials each; family 10 gets no stock account. A group yields items × variants distinct
    // material names before a reference suffix is added, e.g. 5 × 4 = 20 for this first group,
    // with the item cycling fastest.
    static const std::vector<GroupNames> g = {
        {1, 1, "PAPELARIA", 3201, "RESMA",
         {"PAPEL SULFITE A4 75G", "PAPEL SULFITE OFÍCIO 75G", "ENVELOPE PARDO", "BLOCO DE ANOTAÇÕES", "ETIQUETA ADESIVA"},
         {"BRANCO", "RECICLADO", "PACOTE COM 100", "CAIXA COM 500"}},
        {1, 2, "ESCRITA E CORREÇÃO", 3201, "UN",
         {"CANETA ESFEROGRÁFICA", "LÁPIS GRAFITE Nº 2", "MARCADOR DE TEXTO", "CORRETIVO LÍQUIDO", "PINCEL ATÔMICO"},
         {"AZUL", "PRETA", "VERMELHA", "VERDE"}},
        {1, 3, "ARQUIVO E ORGANIZAÇÃO", 3201, "UN",
         {"PASTA SUSPENSA", "CAIXA ARQUIVO MORTO", "CLIPE GALVANIZADO", "GRAMPO 26/6", "PASTA CATÁLOGO"},
         {"PEQUENO", "MÉDIO", "GRANDE"}},
        {1, 4, "MATERIAL PROMOCIONAL", 3201, "UN", {"BRINDE CANETA PERSONALIZADA", "CALENDÁRIO DE MESA"}, {"2023"}},
        {2, 1, "PRODUTOS DE LIMPEZA", 3202, "L",
         {"DETERGENTE NEUTRO", "DESINFETANTE", "ÁLCOOL 70%", "SABÃO LÍQUIDO", "LIMPADOR MULTIUSO"},
         {"5 L", "1 L", "GALÃO 20 L"}},
        {2, 2, "DESCARTÁVEIS", 3202, "PCT",
         {"COPO DESCARTÁVEL 200ML", "PAPEL TOALHA INTERFOLHADO", "PAPEL HIGIÊNICO ROLÃO", "SACO DE LIXO"},
         {"PACOTE COM 100", "FARDO", "100 L", "50 L"}},
        {2, 3, "COPA E COZINHA", 3202, "UN", {"CAFÉ EM PÓ", "AÇÚCAR REFINADO", "FILTRO DE PAPEL", "ADOÇANTE"},
         {"500 G", "1 KG", "Nº 103"}},
        {3, 1, "FERRAMENTAS MANUAIS", 3102, "UN",
         {"CHAVE COMBINADA", "CHAVE DE FENDA", "ALICATE UNIVERSAL", "MARTELO DE BORRACHA", "CHAVE ALLEN"},
         {"8 MM", "10 MM", "13 MM", "17 MM", "19 MM"}},
        {3, 2, "FERRAMENTAS ELÉTRICAS", 3102, "UN",
         {"FURADEIRA DE IMPACTO", "ESMERILHADEIRA ANGULAR", "PARAFUSADEIRA A BATERIA", "SERRA TICO-TICO"},
         {"127 V", "220 V"}},
        {3, 3, "INSTRUMENTOS DE MEDIÇÃO", 3102, "UN",
         {"PAQUÍMETRO DIGITAL", "MICRÔMETRO EXTERNO", "TRENA METÁLICA", "MULTÍMETRO DIGITAL"},
         {"150 MM", "0-25 MM", "5 M", "CAT III"}},
        {4, 1, "CABOS E FIOS", 3301, "M",
         {"CABO FLEXÍVEL", "CABO PP", "FIO RÍGIDO", "CABO DE COBRE NU"}, {"1,5 MM²", "2,5 MM²", "4 MM²", "6 MM²"}},
        {4, 2, "ILUMINAÇÃO", 3301, "UN",
         {"LÂMPADA LED TUBULAR", "LÂMPADA LED BULBO", "REFLETOR LED", "LUMINÁRIA DE EMERGÊNCIA"},
         {"9 W", "18 W", "50 W", "100 W"}},
        {4, 3, "COMPONENTES DE COMANDO", 3301, "UN",
         {"CONTATOR TRIPOLAR", "DISJUNTOR DIN", "RELÉ TÉRMICO", "BOTOEIRA DE EMERGÊNCIA"},
         {"10 A", "16 A", "25 A", "32 A"}},
        {5, 1, "TUBOS E CONEXÕES", 3301, "UN",
         {"TUBO PVC SOLDÁVEL", "JOELHO 90 PVC", "LUVA DE CORRER PVC", "TÊ PVC SOLDÁVEL"}, {"20 MM", "25 MM", "32 MM", "50 MM"}},
        {5, 2, "VÁLVULAS E REGISTROS", 3301, "UN",
         {"REGISTRO DE ESFERA", "VÁLVULA DE RETENÇÃO", "REGISTRO DE GAVETA"}, {"1/2\"", "3/4\"", "1\""}},
        {6, 1, "PROTEÇÃO DAS MÃOS", 3303, "PAR",
         {"LUVA DE VAQUETA", "LUVA NITRÍLICA", "LUVA ANTICORTE", "LUVA DE RASPA"}, {"TAM. 8", "TAM. 9", "TAM. 10"}},
        {6, 2, "PROTEÇÃO DA CABEÇA E OLHOS", 3303, "UN",
         {"CAPACETE DE SEGURANÇA", "ÓCULOS DE PROTEÇÃO", "PROTETOR AURICULAR PLUG", "MÁSCARA PFF2"},
         {"BRANCO", "INCOLOR", "FUMÊ", "AMARELO"}},
        {6, 3, "CALÇADOS DE SEGURANÇA", 3303, "PAR", {"BOTINA DE SEGURANÇA", "BOTA DE PVC"}, {"Nº 38", "Nº 40", "Nº 42", "Nº 44"}},
        {7, 1, "PERIFÉRICOS", 3203, "UN",
         {"MOUSE ÓPTICO USB", "TECLADO USB ABNT2", "MONITOR LED", "HEADSET COM MICROFONE"}, {"PRETO", "21,5\"", "24\""}},
        {7, 2, "SUPRIMENTOS DE IMPRESSÃO", 3203, "UN",
         {"TONER IMPRESSORA LASER", "CARTUCHO DE TINTA", "CILINDRO FOTOCONDUTOR"}, {"PRETO", "CIANO", "MAGENTA", "AMARELO"}},
        {7, 3, "REDES", 3203, "UN", {"CABO DE REDE CAT6", "CONECTOR RJ45", "SWITCH GIGABIT"}, {"CAIXA 305 M", "PACOTE COM 100", "8 PORTAS"}},
        {8, 1, "ROLAMENTOS", 3301, "UN",
         {"ROLAMENTO RÍGIDO DE ESFERAS", "ROLAMENTO DE ROLOS CÔNICOS", "MANCAL DE ROLAMENTO"}, {"6204 ZZ", "6205 2RS", "6305 ZZ", "32208"}},
        {8, 2, "CORREIAS E POLIAS", 3301, "UN", {"CORREIA EM V", "POLIA DE ALUMÍNIO", "CORREIA SINCRONIZADORA"}, {"A-42", "B-55", "2 CANAIS"}},
        {8, 3, "FIXADORES", 3101, "UN",
         {"PARAFUSO SEXTAVADO", "PORCA SEXTAVADA", "ARRUELA LISA", "BARRA ROSCADA"}, {"M6", "M8", "M10", "M12", "M16"}},
        {9, 1, "ÓLEOS E GRAXAS", 3101, "L",
         {"ÓLEO HIDRÁULICO ISO 68", "ÓLEO LUBRIFICANTE SAE 40", "GRAXA DE LÍTIO", "ÓLEO DE CORTE SOLÚVEL"}, {"BALDE 20 L", "TAMBOR 200 L", "BISNAGA 1 KG"}},
        {9, 2, "SOLVENTES", 3101, "L", {"THINNER", "DESENGRAXANTE INDUSTRIAL", "AGUARRÁS"}, {"5 L", "18 L"}},
        {9, 3, "PRODUTOS DESCONTINUADOS", 3101, "L", {"ÓLEO MINERAL ANTIGO", "SOLVENTE CLORADO"}, {"LATA 18 L"}},
        {10, 1, "SERVIÇOS DE MANUTENÇÃO", 3302, "H",
         {"SERVIÇO DE USINAGEM", "SERVIÇO DE CALDEIRARIA", "REBOBINAMENTO DE MOTOR", "CALIBRAÇÃO DE INSTRUMENTO"},
         {"EXTERNO", "URGENTE"}},
    };
    return g;
}

// Twenty-two first names. An employee's name is one of these followed by two independent draws
// from lastNames, so repeated names are possible.
const std::vector<const char*>& firstNames() {
    static const std::vector<const char*> n = {"ANA", "CARLOS", "MARIA", "JOÃO", "FERNANDA", "PAULO", "JULIANA", "RICARDO",
                                               "PATRÍCIA", "MARCOS", "LUCIANA", "ANDRÉ", "CAMILA", "RODRIGO", "BEATRIZ",
                                               "EDUARDO", "LETÍCIA", "GUSTAVO", "RENATA", "FÁBIO", "ADRIANA", "SÉRGIO"};
    return n;
}

// Twenty last names, drawn twice per employee, so both surnames may come out the same.
const std::vector<const char*>& lastNames() {
    static const std::vector<const char*> n = {"SILVA", "SOUZA", "OLIVEIRA", "SANTOS", "PEREIRA", "LIMA", "FERREIRA",
                                               "COSTA", "RODRIGUES", "ALMEIDA", "NASCIMENTO", "CARVALHO", "GOMES",
                                               "MARTINS", "ARAÚJO", "RIBEIRO", "BARBOSA", "ROCHA", "MOREIRA", "CONCEIÇÃO"};
    return n;
}

// Twelve kinds of machine. A service order's description joins a kind of work, one of these and "
// 0" followed by a digit from 1 to 9.
const std::vector<const char*>& equipment() {
    static const std::vector<const char*> n = {"PRENSA HIDRÁULICA", "COMPRESSOR DE AR", "TORNO CNC", "CENTRO DE USINAGEM",
                                               "PONTE ROLANTE", "EMPILHADEIRA", "CALDEIRA", "ESTEIRA TRANSPORTADORA",
                                               "CABINE DE PINTURA", "MÁQUINA DE SOLDA MIG", "SUBESTAÇÃO", "CHILLER"};
    return n;
}

// Eight supplier names; one is drawn for each purchase order the builder writes.
const std::vector<const char*>& suppliers() {
    static const std::vector<const char*> n = {"DISTRIBUIDORA PAULISTA DE FERRAMENTAS LTDA", "ELÉTRICA CAMPINEIRA LTDA",
                                               "PAPELARIA CENTRAL COMÉRCIO LTDA", "ROLAMENTOS BRASIL S.A.",
                                               "QUÍMICA INDUSTRIAL VALE DO PARAÍBA LTDA", "SEGURANÇA TOTAL EPI LTDA",
                                               "INFOTEC SUPRIMENTOS DE INFORMÁTICA LTDA", "HIDRÁULICA SÃO JOSÉ LTDA"};
    return n;
}

// Fifteen brands; about 30% of the generated requisitions take one of them, and the rest have
// none.
const std::vector<const char*>& brands() {
    static const std::vector<const char*> n = {"TRAMONTINA", "GEDORE", "BOSCH", "SKF", "PHILIPS", "TIGRE", "3M", "FAG",
                                               "WEG", "SCHNEIDER", "CHAMEX", "BIC", "FABER-CASTELL", "MOBIL", "HP"};
    return n;
}

}  // namespace hostdb::catalog
