#include "core/item_quantity_match.h"

#include "core/item_fragments.h"

#include <QStringList>

namespace {

// Placeholders of the column's walks: the column, its decimal part.
QString forColumn(QString text, const QString& column)
{
    return text.replace(QStringLiteral("{C}"), column)
        .replace(QStringLiteral("{P}"), QStringLiteral("(%1 - TRUNC(%1))").arg(column));
}

// The next whole part at or after W (none beyond TOP) whose digits hold P
// (K digits, Z: its first digit is a zero) with S places after it, S from 0
// to SM. A whole part of 15 digits or fewer, without leading zeros; the
// decimals walk it with Z = 0 (their four places keep their zeros). For one
// S, the whole parts Q * 10^S to Q * 10^S + 10^S - 1 hold P there when Q
// ends in P (and Q has a digit before P's zero): the next such Q is found by
// arithmetic.
const char* const kNextAt =
    "DECLARE FUNCTION NEXT_AT (W0 BIGINT, P BIGINT, K INTEGER, SM INTEGER, Z SMALLINT, TOP BIGINT) RETURNS BIGINT AS "
    "DECLARE W BIGINT; DECLARE S INTEGER = 0; DECLARE M BIGINT = 1; DECLARE TK BIGINT = 1; DECLARE I INTEGER = 0; "
    "DECLARE Q BIGINT; DECLARE R BIGINT; DECLARE C BIGINT; DECLARE MQ BIGINT; DECLARE BEST BIGINT; "
    "BEGIN "
    "W = IIF(W0 < 0, 0, W0); "
    "IF (W > TOP) THEN RETURN NULL; "
    "WHILE (I < K) DO BEGIN TK = TK * 10; I = I + 1; END "
    "WHILE (S <= SM) DO BEGIN "
    "MQ = IIF(Z = 1 AND (S > 0 OR K > 1), TK, 0); "
    "Q = W / M; R = MOD(Q, TK); "
    "IF (R = P AND Q >= MQ) THEN RETURN W; "
    "C = Q - R + P; IF (R > P) THEN C = C + TK; IF (C < MQ) THEN C = C + TK; "
    "IF (C <= TOP / M) THEN BEGIN C = C * M; IF (BEST IS NULL OR C < BEST) THEN BEST = C; END "
    "S = S + 1; M = M * 10; "
    "END "
    "RETURN BEST; "
    "END ";

// The same downward: the last whole part at or before W that holds P.
const char* const kPrevAt =
    "DECLARE FUNCTION PREV_AT (W0 BIGINT, P BIGINT, K INTEGER, SM INTEGER, Z SMALLINT, TOP BIGINT) RETURNS BIGINT AS "
    "DECLARE W BIGINT; DECLARE S INTEGER = 0; DECLARE M BIGINT = 1; DECLARE TK BIGINT = 1; DECLARE I INTEGER = 0; "
    "DECLARE Q BIGINT; DECLARE R BIGINT; DECLARE C BIGINT; DECLARE MQ BIGINT; DECLARE BEST BIGINT; "
    "BEGIN "
    "W = IIF(W0 > TOP, TOP, W0); "
    "IF (W < 0) THEN RETURN NULL; "
    "WHILE (I < K) DO BEGIN TK = TK * 10; I = I + 1; END "
    "WHILE (S <= SM) DO BEGIN "
    "MQ = IIF(Z = 1 AND (S > 0 OR K > 1), TK, 0); "
    "Q = W / M; R = MOD(Q, TK); "
    "IF (R = P AND Q >= MQ) THEN RETURN W; "
    "C = Q - R + P; IF (R < P) THEN C = C - TK; "
    "IF (C >= MQ) THEN BEGIN C = (C + 1) * M - 1; IF (BEST IS NULL OR C > BEST) THEN BEST = C; END "
    "S = S + 1; M = M * 10; "
    "END "
    "RETURN BEST; "
    "END ";

// What every column reads whatever its index: every value ("."), every
// negative value ("-"), the runs of negative values whose text starts with
// the typed text, the decimal parts' ranges.
const char* const kRanges =
    "IF (ALLV = 1) THEN FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {C} IS NOT NULL INTO :ID DO SUSPEND; "
    "IF (ALLNEG = 1) THEN FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {C} < 0 INTO :ID DO SUSPEND; "
    "IF (NR = 1) THEN BEGIN "
    "PL = NPL; PH = NPH; NLO = NLO0; NHI = NHI0; "
    "WHILE (NLO IS NOT NULL) DO BEGIN "
    "LO = -NHI; HI = IIF(NLO = 0, -0.0001, -NLO); "
    "FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {C} > :LO AND {C} <= :HI INTO :ID DO SUSPEND; "
    "NLO = NULL; "
    "IF (NSTEP = 1 AND PL <= TOPW / 10) THEN BEGIN "
    "PL = PL * 10; PH = PH * 10; IF (PH > TOPW + 1) THEN PH = TOPW + 1; NLO = PL; NHI = PH; "
    "END "
    "END "
    "END "
    "IF (DR = 1) THEN BEGIN "
    "FOR SELECT ID, {C} FROM SHANG_PIN_BIAO WHERE {P} >= :DLO AND {P} < :DHI INTO :ID, :V DO "
    "IF (DTEST = 0 OR V CONTAINING P_S) THEN SUSPEND; "
    "LO = -DHI; HI = IIF(DLO = 0, -0.0001, -DLO); "
    "FOR SELECT ID, {C} FROM SHANG_PIN_BIAO WHERE {P} > :LO AND {P} <= :HI INTO :ID, :V DO "
    "IF (DTEST = 0 OR V CONTAINING P_S) THEN SUSPEND; "
    "END ";

// The whole parts' walk upward on an ascending index: the positive values
// from the least, then the negative ones from the least (their whole parts
// from the greatest down).
const char* const kWalkAscending =
    "IF (WALK = 1) THEN BEGIN "
    "X = NEXT_AT(0, WP, WK, WS, WZ, TOPW); "
    "WHILE (X IS NOT NULL) DO BEGIN "
    "LO = X + WFL; "
    "V = (SELECT MIN({C}) FROM SHANG_PIN_BIAO WHERE {C} >= :LO); "
    "IF (V IS NULL) THEN LEAVE; "
    "W = TRUNC(V); "
    "Y = NEXT_AT(W, WP, WK, WS, WZ, TOPW); "
    "IF (Y = W) THEN BEGIN "
    "LO = W + WFL; HI = W + WFH; "
    "FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {C} >= :LO AND {C} < :HI INTO :ID DO SUSPEND; "
    "Y = NEXT_AT(W + 1, WP, WK, WS, WZ, TOPW); "
    "END "
    "X = Y; "
    "END "
    "X = PREV_AT(TOPW, WP, WK, WS, WZ, TOPW); "
    "WHILE (X IS NOT NULL) DO BEGIN "
    "LO = -(X + WFH); "
    "V = (SELECT MIN({C}) FROM SHANG_PIN_BIAO WHERE {C} > :LO); "
    "IF (V IS NULL OR V >= 0) THEN LEAVE; "
    "W = -TRUNC(V); "
    "Y = PREV_AT(W, WP, WK, WS, WZ, TOPW); "
    "IF (Y = W) THEN BEGIN "
    "LO = -(W + WFH); HI = -(W + WFL); IF (HI = 0) THEN HI = -0.0001; "
    "FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {C} > :LO AND {C} <= :HI INTO :ID DO SUSPEND; "
    "Y = PREV_AT(W - 1, WP, WK, WS, WZ, TOPW); "
    "END "
    "X = Y; "
    "END "
    "END ";

// The same downward on a descending index: the positive values from the
// greatest, then the negative ones from the greatest (their whole parts from
// the least up).
const char* const kWalkDescending =
    "IF (WALK = 1) THEN BEGIN "
    "X = PREV_AT(TOPW, WP, WK, WS, WZ, TOPW); "
    "WHILE (X IS NOT NULL) DO BEGIN "
    "HI = X + WFH; "
    "V = (SELECT MAX({C}) FROM SHANG_PIN_BIAO WHERE {C} < :HI); "
    "IF (V IS NULL OR V < 0) THEN LEAVE; "
    "W = TRUNC(V); "
    "Y = PREV_AT(W, WP, WK, WS, WZ, TOPW); "
    "IF (Y = W) THEN BEGIN "
    "LO = W + WFL; HI = W + WFH; "
    "FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {C} >= :LO AND {C} < :HI INTO :ID DO SUSPEND; "
    "Y = PREV_AT(W - 1, WP, WK, WS, WZ, TOPW); "
    "END "
    "X = Y; "
    "END "
    "X = NEXT_AT(0, WP, WK, WS, WZ, TOPW); "
    "WHILE (X IS NOT NULL) DO BEGIN "
    "HI = -(X + WFL); IF (HI = 0) THEN HI = -0.0001; "
    "V = (SELECT MAX({C}) FROM SHANG_PIN_BIAO WHERE {C} <= :HI); "
    "IF (V IS NULL) THEN LEAVE; "
    "W = -TRUNC(V); "
    "Y = NEXT_AT(W, WP, WK, WS, WZ, TOPW); "
    "IF (Y = W) THEN BEGIN "
    "LO = -(W + WFH); HI = -(W + WFL); IF (HI = 0) THEN HI = -0.0001; "
    "FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {C} > :LO AND {C} <= :HI INTO :ID DO SUSPEND; "
    "Y = NEXT_AT(W + 1, WP, WK, WS, WZ, TOPW); "
    "END "
    "X = Y; "
    "END "
    "END ";

// The decimals' walk on the decimal part's index (ascending): the
// non-negative parts upward (a whole figure's part is 0, whatever its
// sign), then the negative parts upward (their four places from the
// greatest down). The decimals are four places, their zeros kept.
const char* const kDecimalsWalk =
    "IF (FWALK = 1) THEN BEGIN "
    "X = NEXT_AT(0, FP, FK, 4 - FK, 0, 9999); "
    "WHILE (X IS NOT NULL) DO BEGIN "
    "LO = X; LO = LO / 10000; "
    "V = (SELECT MIN({P}) FROM SHANG_PIN_BIAO WHERE {P} >= :LO); "
    "IF (V IS NULL) THEN LEAVE; "
    "W = V * 10000; "
    "Y = NEXT_AT(W, FP, FK, 4 - FK, 0, 9999); "
    "IF (Y = W) THEN BEGIN "
    "FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {P} = :V INTO :ID DO SUSPEND; "
    "Y = NEXT_AT(W + 1, FP, FK, 4 - FK, 0, 9999); "
    "END "
    "X = Y; "
    "END "
    "X = PREV_AT(9999, FP, FK, 4 - FK, 0, 9999); "
    "WHILE (X IS NOT NULL) DO BEGIN "
    "LO = X; LO = -LO / 10000; "
    "V = (SELECT MIN({P}) FROM SHANG_PIN_BIAO WHERE {P} >= :LO); "
    "IF (V IS NULL OR V >= 0) THEN LEAVE; "
    "W = -V * 10000; "
    "Y = PREV_AT(W, FP, FK, 4 - FK, 0, 9999); "
    "IF (Y = W) THEN BEGIN "
    "FOR SELECT ID FROM SHANG_PIN_BIAO WHERE {P} = :V INTO :ID DO SUSPEND; "
    "Y = PREV_AT(W - 1, FP, FK, 4 - FK, 0, 9999); "
    "END "
    "X = Y; "
    "END "
    "END ";

// The values of the greatest whole part a quantity can have (922337203685477,
// both signs), whose window's bounds the walks' arithmetic cannot hold: read
// on the index and tested on their text. The least value of all
// (-922337203685477.5808) the engine's index finds only by itself, never in
// a range: it is sought apart.
const char* const kEnds =
    "FOR SELECT ID, {C} FROM SHANG_PIN_BIAO WHERE {C} >= 922337203685477 INTO :ID, :V DO "
    "IF (V CONTAINING P_S) THEN SUSPEND; "
    "FOR SELECT ID, {C} FROM SHANG_PIN_BIAO WHERE {C} <= -922337203685477 INTO :ID, :V DO "
    "IF (V CONTAINING P_S) THEN SUSPEND; "
    "FOR SELECT ID, {C} FROM SHANG_PIN_BIAO WHERE {C} = -922337203685477.5808 INTO :ID, :V DO "
    "IF (V CONTAINING P_S) THEN SUSPEND; ";

// The typed text read: where it can stand in a quantity's text, and so
// which of the reads above run, with their digits and bounds.
const char* const kParse =
    "IF (P_S IS NULL OR P_S = '' OR NOT (P_S SIMILAR TO '[-.0-9]*')) THEN EXIT; "
    "IF (POSITION('-' IN SUBSTRING(P_S FROM 2)) > 0) THEN EXIT; "
    "NEG = IIF(P_S STARTING WITH '-', 1, 0); "
    "R = IIF(NEG = 1, SUBSTRING(P_S FROM 2), P_S); "
    "D = POSITION('.' IN R); "
    "IF (D > 0 AND POSITION('.' IN SUBSTRING(R FROM D + 1)) > 0) THEN EXIT; "
    "IF (D > 0) THEN BEGIN A = SUBSTRING(R FROM 1 FOR D - 1); B = SUBSTRING(R FROM D + 1); END "
    "ELSE BEGIN A = R; B = ''; END "
    "KA = CHAR_LENGTH(A); LB = CHAR_LENGTH(B); "
    "IF (KA > 15 OR LB > 4) THEN EXIT; "
    // The decimals typed after a point: from FL below FH.
    "UNIT = 1; I = 0; WHILE (I < LB) DO BEGIN UNIT = UNIT / 10; I = I + 1; END "
    "FL = 0; IF (LB > 0) THEN FL = CAST(B AS BIGINT) * UNIT; FH = FL + UNIT; "
    "ALLV = 0; ALLNEG = 0; NR = 0; DR = 0; WALK = 0; FWALK = 0; "
    "IF (NEG = 1) THEN BEGIN "
    // A sign first: the value's text starts with the text.
    "IF (R = '') THEN ALLNEG = 1; "
    "ELSE BEGIN "
    "IF (KA = 0 OR (A STARTING WITH '0' AND A <> '0')) THEN EXIT; "
    "W = CAST(A AS BIGINT); "
    "IF (W <= TOPW) THEN BEGIN "
    "NR = 1; NPL = W; NPH = W + 1; "
    "IF (D > 0) THEN BEGIN NSTEP = 0; NLO0 = W + FL; NHI0 = W + FH; END "
    "ELSE BEGIN NSTEP = IIF(W = 0, 0, 1); NLO0 = W; NHI0 = W + 1; END "
    "END "
    "END "
    "END ELSE IF (D > 0) THEN BEGIN "
    // A point: the digits before it end the whole part, those after it
    // start the decimals.
    "IF (KA = 0 AND LB = 0) THEN ALLV = 1; "
    "ELSE IF (KA = 0) THEN BEGIN DR = 1; DTEST = 0; DLO = FL; DHI = FH; END "
    "ELSE IF (B SIMILAR TO '%[1-9]%') THEN BEGIN DR = 1; DTEST = 1; DLO = FL; DHI = FH; END "
    "ELSE BEGIN WALK = 1; WP = CAST(A AS BIGINT); WK = KA; WS = 0; WZ = IIF(A STARTING WITH '0', 1, 0); "
    "WFL = 0; WFH = UNIT; END "
    "END ELSE BEGIN "
    // Digits only: anywhere in the whole part, or in the decimals.
    "WALK = 1; WP = CAST(A AS BIGINT); WK = KA; WS = 15 - KA; WZ = IIF(A STARTING WITH '0', 1, 0); WFL = 0; WFH = 1; "
    "IF (KA <= 4) THEN BEGIN FWALK = 1; FP = WP; FK = KA; END "
    "END ";

const char* const kVariables =
    "DECLARE NEG SMALLINT; DECLARE R VARCHAR(8191); DECLARE A VARCHAR(8191); DECLARE B VARCHAR(8191); "
    "DECLARE D INTEGER; DECLARE KA INTEGER; DECLARE LB INTEGER; DECLARE I INTEGER; "
    "DECLARE UNIT NUMERIC(18,4); DECLARE FL NUMERIC(18,4); DECLARE FH NUMERIC(18,4); "
    "DECLARE ALLV SMALLINT; DECLARE ALLNEG SMALLINT; "
    "DECLARE NR SMALLINT; DECLARE NSTEP SMALLINT; DECLARE NPL BIGINT; DECLARE NPH BIGINT; DECLARE PL BIGINT; DECLARE PH BIGINT; "
    "DECLARE NLO0 NUMERIC(18,4); DECLARE NHI0 NUMERIC(18,4); DECLARE NLO NUMERIC(18,4); DECLARE NHI NUMERIC(18,4); "
    "DECLARE DR SMALLINT; DECLARE DTEST SMALLINT; DECLARE DLO NUMERIC(18,4); DECLARE DHI NUMERIC(18,4); "
    "DECLARE WALK SMALLINT; DECLARE WP BIGINT; DECLARE WK INTEGER; DECLARE WS INTEGER; DECLARE WZ SMALLINT; "
    "DECLARE WFL NUMERIC(18,4); DECLARE WFH NUMERIC(18,4); "
    "DECLARE FWALK SMALLINT; DECLARE FP BIGINT; DECLARE FK INTEGER; "
    "DECLARE X BIGINT; DECLARE Y BIGINT; DECLARE W BIGINT; DECLARE V NUMERIC(18,4); "
    "DECLARE LO NUMERIC(18,4); DECLARE HI NUMERIC(18,4); "
    // The greatest whole part the walks take (the one above: kEnds).
    "DECLARE TOPW BIGINT = 922337203685476; ";

} // namespace

QString Item_Quantity_Match_Ddl()
{
    // Stock on its ascending index, units sold on its descending one.
    const QString stock = QStringLiteral("KU_CUN_SHU_LIANG");
    const QString sold = QStringLiteral("XIAO_SHOU_SHU_LIANG");
    QString body;
    for (const QString& column : {sold, stock})
        body += forColumn(QLatin1String(kRanges) + QLatin1String(column == stock ? kWalkAscending : kWalkDescending)
                              + QLatin1String(kDecimalsWalk) + QLatin1String(kEnds),
                          column);
    return QStringLiteral("CREATE OR ALTER PROCEDURE ") + Lookup_Sql::Item_Quantity_Match_Procedure
         + QStringLiteral(" (P_S VARCHAR(8191)) RETURNS (ID INTEGER) AS ") + QLatin1String(kVariables)
         + QLatin1String(kNextAt) + QLatin1String(kPrevAt) + QStringLiteral("BEGIN ") + QLatin1String(kParse) + body
         + QStringLiteral("END");
}
