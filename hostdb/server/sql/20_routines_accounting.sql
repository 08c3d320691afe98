-- NORVA_FIS.PKG_CONTA_CONTABIL and NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL
-- (hostdb/routines/AccountingRoutines.cpp). The inconsistencies noted by the posting are kept in
-- the session setting norva.inconsistencias as a JSON array, as the ERP keeps them in a package
-- variable; GRAVA_INCONSISTENCIA writes them to NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO,
-- ZERA_INCONSISTENCIA forgets them.

CREATE OR REPLACE FUNCTION norva_fis.pkg_conta_contabil__possui_filhos(code numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN code IS NULL THEN NULL
                WHEN EXISTS (SELECT 1 FROM norva_fis.conta_contabil c WHERE c.codigo_conta_pai = code) THEN 1
                ELSE 0 END $$;

CREATE OR REPLACE FUNCTION norva_fis.pkg_inconsistencia_contabil__registra_inconsistencia(
    empresa numeric, data timestamp, chave text, especie text, documento text, descricao_erro text)
RETURNS void LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    kept jsonb := COALESCE(NULLIF(current_setting('norva.inconsistencias', true), '')::jsonb, '[]'::jsonb);
BEGIN
    kept := kept || jsonb_build_array(jsonb_build_object(
        'empresa', empresa, 'data', data, 'chave', NULLIF(chave, ''), 'especie', NULLIF(especie, ''),
        'documento', NULLIF(documento, ''), 'descricao_erro', NULLIF(descricao_erro, '')));
    PERFORM set_config('norva.inconsistencias', kept::text, false);
END $$;

CREATE OR REPLACE FUNCTION norva_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    INSERT INTO norva_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT (e->>'empresa')::numeric, (e->>'data')::timestamp, e->>'chave', e->>'especie',
           e->>'documento', e->>'descricao_erro'
      FROM jsonb_array_elements(COALESCE(NULLIF(current_setting('norva.inconsistencias', true), '')::jsonb,
                                         '[]'::jsonb)) WITH ORDINALITY AS x(e, n)
     ORDER BY n;
END $$;

CREATE OR REPLACE FUNCTION norva_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('norva.inconsistencias', '', false);
END $$;
