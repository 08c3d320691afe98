-- NORVA.PKG_ERRO.MENSAGEM_ERRO (hostdb/routines/ErrorMessage.cpp): the sentence a user can act on
-- for a raw error text. Constraints named in NORVA.MENSAGEM_CONSTRAINT get their own sentence,
-- known Oracle codes a general one; any other text is passed through without the statement
-- appended for support and without PL/SQL call-stack lines. The server's own wordings of the
-- same failures (when they did not pass through the ERP's triggers) count as their Oracle codes.

CREATE OR REPLACE FUNCTION norva.ora_error_text(raw text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT btrim(string_agg(line, E'\n' ORDER BY n), E' \t\r\n\f\v')
      FROM regexp_split_to_table(split_part(raw, E'\nStatement:', 1), E'\n') WITH ORDINALITY AS l(line, n)
     WHERE line NOT LIKE 'ORA-06512%' $$;

CREATE OR REPLACE FUNCTION norva.pkg_erro__mensagem_erro(raw text) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    txt text;
    code text;
    cons text;
    col text;
    sentence text;
BEGIN
    IF raw IS NULL OR raw = '' THEN
        RETURN NULL;
    END IF;
    txt := COALESCE(norva.ora_error_text(raw), '');
    code := substring(txt FROM 'ORA-([0-9]{5})');
    cons := substring(txt FROM 'constraint \(([A-Za-z0-9_$#.]+)\)');
    col := substring(txt FROM '\("[^"]+"\."[^"]+"\."([^"]+)"\)');
    IF code IS NULL THEN
        IF txt ~ 'violates check constraint "[A-Za-z0-9_$#.]+"' THEN
            code := '02290';
            cons := upper(substring(txt FROM 'violates check constraint "([A-Za-z0-9_$#.]+)"'));
        ELSIF txt ~ 'null value in column "[^"]+".* violates not-null constraint' THEN
            code := '01400';
            col := upper(substring(txt FROM 'null value in column "([^"]+)"'));
        ELSIF txt ~ 'violates unique constraint' THEN
            code := '00001';
        ELSIF txt ~ 'violates foreign key constraint' THEN
            code := CASE WHEN txt ~ 'is still referenced' THEN '02292' ELSE '02291' END;
        ELSIF txt ~ 'could not obtain lock|deadlock detected' THEN
            code := '00054';
        ELSIF txt ~ 'No space left on device|could not extend file' THEN
            code := '01653';
        ELSIF txt ~ 'read-only transaction' THEN
            code := '16000';
        END IF;
    END IF;
    IF cons IS NOT NULL THEN
        SELECT m.mensagem INTO sentence FROM norva.mensagem_constraint m
         WHERE m.nome_constraint = upper(cons) OR m.nome_constraint LIKE '%.' || upper(cons)
         ORDER BY m.nome_constraint = upper(cons) DESC LIMIT 1;
    END IF;
    IF sentence IS NULL OR sentence = '' THEN
        col := COALESCE(' ' || col, '');
        sentence := CASE
            WHEN code = '00001' THEN 'Registro já cadastrado: a chave informada já existe.'
            WHEN code IN ('01400', '01407') THEN 'O campo' || col || ' é de preenchimento obrigatório.'
            WHEN code = '01722' THEN 'Valor numérico inválido.'
            WHEN code IN ('01858', '01861', '01843', '01847', '01839') THEN 'Data inválida.'
            WHEN code = '12899' THEN 'O valor informado para o campo' || col || ' excede o tamanho máximo permitido.'
            WHEN code = '01438' THEN 'O valor informado para o campo' || col || ' excede o número de dígitos permitido.'
            WHEN code = '02290' THEN 'O valor informado não é permitido (regra ' || COALESCE(cons, '') || ').'
            WHEN code = '02291' THEN 'Registro relacionado não encontrado: verifique os códigos informados.'
            WHEN code = '02292' THEN 'O registro não pode ser excluído ou alterado, pois existem registros dependentes dele.'
            WHEN code = '00054' THEN 'O registro está sendo alterado por outro usuário. Tente novamente em instantes.'
            WHEN code = '01653' THEN 'O banco de dados está cheio: não há espaço para gravar. Libere espaço no disco '
                                     'do banco de dados e tente novamente.'
            WHEN code = '16000' THEN 'O banco de dados está somente para leitura: não é possível gravar. Verifique a '
                                     'permissão de escrita dos arquivos do banco de dados e tente novamente.'
            WHEN code = '02289' THEN 'Sequência não encontrada no banco de dados.'
            WHEN code = '01031' THEN 'Usuário sem privilégios suficientes para esta operação.'
            WHEN code = '01979' THEN 'Senha inválida para o papel do sistema.'
            WHEN code = '01919' THEN 'Papel inexistente no banco de dados.'
            WHEN code LIKE '20%' THEN btrim(substring(txt FROM 'ORA-20[0-9]{3}: ?([^\n]*)'), E' \t\r\n\f\v')
        END;
    END IF;
    RETURN NULLIF(COALESCE(NULLIF(sentence, ''), txt), '');
END $$;
