#pragma once

// Fixed facts of the demo and generated databases, for tests that need a row of a given kind.

namespace hostdb::facts {

// Companies: 2 is a branch of 1; 3 stands alone; the demo user may not work with 4.
inline constexpr int kCompanyHead = 1;
inline constexpr int kCompanyBranch = 2;
inline constexpr int kCompanyOther = 3;
inline constexpr int kCompanyForbidden = 4;

// Warehouses: 11-14 of company 1 (14 inactive), 21-22 of company 2, 31-32 of company 3.
inline constexpr int kWarehouseCentral = 11;
inline constexpr int kWarehouseMaintenance = 12;
inline constexpr int kWarehouseOffice = 13;
inline constexpr int kWarehouseInactive = 14;
inline constexpr int kWarehouseBranch = 21;
inline constexpr int kWarehouseOther = 31;

// Materials with a special case (each kept in stock in kWarehouseCentral).
inline constexpr int kMaterialPlain = 9001;               // requestable, stock, orders, pending requisitions
inline constexpr int kMaterialBlockedByHistory = 9002;    // newest history entry 'B'
inline constexpr int kMaterialBlockedBySituacao = 9003;   // SITUACAO 'B', no history
inline constexpr int kMaterialReleasedAfterBlock = 9004;  // history 'B' then 'D': not blocked
inline constexpr int kMaterialDirectApplication = 9005;   // APLICACAO_DIRETA 1, TIPO_MATERIAL 'M'
inline constexpr int kMaterialService = 9006;             // APLICACAO_DIRETA 1, TIPO_MATERIAL 'S'
inline constexpr int kMaterialNotReleased = 9007;         // DATA_VISTO empty
inline constexpr int kMaterialPurchaseForbidden = 9008;   // identification with COMPRA 0
inline constexpr int kMaterialNeedsApproval = 9009;       // identification with CONFIRMA 1
inline constexpr int kMaterialNoDefaultUnit = 9010;       // conversions, none of them default
inline constexpr int kMaterialInactiveGroup = 9011;       // group with ATIVO 0
inline constexpr int kMaterialNoPermission = 9012;        // group the demo user may not request
inline constexpr int kMaterialNoIdentification = 9013;    // CODIGO_IDENTIFICACAO empty
// Materials written after everything else, without requisitions of their own.
inline constexpr int kMaterialNoUnit = 9014;                // CODIGO_UNIDADE_MEDIDA empty
inline constexpr int kMaterialOneWarehouse = 9015;          // kept in kWarehouseMaintenance only
inline constexpr int kMaterialGroupWithoutAccounts = 9016;  // direct application, group below
// A group that names no account (no GRUPO_OBJETO_EMPENHO rows, no account of its own), so
// every account of the company is valid for its materials.
inline constexpr int kFamilyWithoutAccounts = 4;
inline constexpr int kGroupWithoutAccounts = 4;

// The entry that starts a filled requisition: a material whose group has its own commitment
// kCommitmentOfGroup (a leaf account of company 1 without cost centre; no cost object paired, no
// other account named), kept in kWarehouseCentral, with no requisitions or orders of its own.
inline constexpr int kMaterialGroupCommitment = 9017;
inline constexpr int kFamilyGroupCommitment = 11;
inline constexpr int kGroupGroupCommitment = 1;
inline constexpr int kCommitmentOfGroup = 300;
// Service orders of company 1: open (opened yesterday, the newest of all), pre-closed, closed.
inline constexpr int kServiceOrderOpen = 90001;
inline constexpr int kServiceOrderPreClosed = 90002;
inline constexpr int kServiceOrderClosed = 90003;

// Cost objects of the demo user: own 110, extra 120 and 121, extra but inactive 199.
inline constexpr int kCostObjectDemoUser = 110;
inline constexpr int kCostObjectInactive = 199;

// Accounts (commitment codes): 3201 no cost centre; 3101 cost centre with three cost objects;
// 3103 cost centre with two (120 and 121, both the demo user's); 3102 cost centre with one;
// 3203 cost centre with none linked; 3000 has children; 3299 inactive; 3301 exists for company 1
// (and its branch 2) only, linked to 130 and 131; 3204 is the branch's own.
inline constexpr int kAccountLeafNoCostCentre = 3201;
inline constexpr int kAccountSeveralCostObjects = 3101;
inline constexpr int kAccountTwoCostObjects = 3103;
inline constexpr int kAccountOneCostObject = 3102;
inline constexpr int kAccountBranchOnly = 3204;
inline constexpr int kAccountCostCentreOpen = 3203;
inline constexpr int kAccountParent = 3000;
inline constexpr int kAccountInactive = 3299;
inline constexpr int kAccountHeadOnly = 3301;

// Accounts a material group names: group 4/3 names 3301 (paired with cost object 131) and group
// 8/1 names 3301 and 3101 (paired with 130 and 120).

// The demo's three newest requisitions (company 1, dated today), one for each way the detail
// window opens an existing requisition: awaiting approval, direct application with a service
// order (editable); approved (read-only); awaiting approval and already in purchase process 5
// (material and quantity locked). Their numbers follow the generated ones.
inline constexpr int kDetailCases = 3;
inline constexpr int kProcessOfDetailCase = 5;

// The save rules' cases: a stock material of the group that names no account (a stock
// requisition of it ends without account); a material kept in no warehouse; a material without
// lead time (delivery expected the day it is asked for); a user who may not change the account
// and has no cost object of his own, with the demo user's companies and groups.
inline constexpr int kMaterialWithoutCommitment = 9041;
inline constexpr int kMaterialWithoutStock = 9042;
inline constexpr int kMaterialWithoutLeadTime = 9043;
inline constexpr const char* kUserWithoutCostObject = "MARIA.SANTOS";
inline constexpr int kEmployeeWithoutCostObject = 8;

}  // namespace hostdb::facts
