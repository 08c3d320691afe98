#pragma once

#include <optional>

#include "SqlCode.h"
#include "platform/db/Dataset.h"
#include "platform/db/Variant.h"

// Simple questions to the database session. Each routine that reads the database runs one
// statement on its own short-lived query on "Data_Base" and keeps nothing between calls.

// Name of the company, upper-cased (letters a to z only); "<Todas>" for 0 or below, without a
// statement; empty text when there is no such company.
std::string NomeEmpresa(double empresa);
// The current company's logo as stored (an encoded picture), or none. Never fails.
std::optional<db::Bytes> LogotipoEmpresa();
std::string UsuarioBanco();
// First column of the row of `table` whose `keyColumn` equals `key` (compared as text), and
// that meets `condition` when one is given; null when there is no such row.
db::Variant BuscaValor(SqlCode table, SqlCode column, SqlCode keyColumn, SqlCode condition,
                       const db::Variant& key);
// The same without a condition: the one-line statement.
db::Variant BuscaValor(SqlCode table, SqlCode column, SqlCode keyColumn, const db::Variant& key);
// A column of the configuration row; null when there is no row.
db::Variant ValorConfiguracao(SqlCode column);
// The session's current company (null reads as 0).
db::Variant EmpresaAtual();
// Next number of a sequence; any failure becomes "Sequence <name> não existe!".
double ProximoSequencial(SqlCode sequence);
db::DateTime DataHoraServidor();
// The host's connection parameters from the session table, one "NAME=value" line each (CRLF
// after each); the rows read are deleted.
std::string SincronizaSessao();
// True when the current record of `query` holds a change not yet posted (blobs: their modified
// flag; inserts: any field not null; edits: a field whose text differs from the one read).
bool RegistroAlterado(db::Dataset* query);
db::Variant EscolheValor(const db::Variant& condicao, const db::Variant& seVerdadeiro,
                         const db::Variant& seFalso);
