-- Stock and purchasing figures of NORVA_MAT and the service-order description of NORVA_MAN
-- (hostdb/routines/StockRoutines.cpp). Arguments that are NULL make the whole figure NULL, as in
-- the ERP's functions; a NULL company or warehouse means all, as 0 does.

-- Issues of whole days: the period's last day counts to its end, whatever time the caller's
-- date carries (the ERP passes LAST_DAY(ADD_MONTHS(SYSDATE, -1)), which keeps the time of day).
CREATE OR REPLACE FUNCTION norva_mat.ora_issues(material numeric, first_day timestamp, last_day timestamp,
                                                company numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(SUM(m.quantidade), 0) FROM norva_mat.movimento_estoque m
     WHERE m.codigo_material = material AND m.tipo = 'S'
       AND m.data >= date_trunc('day', first_day) AND m.data < date_trunc('day', last_day) + interval '1 day'
       AND (COALESCE(company, 0) = 0 OR m.codigo_empresa = company) $$;

-- ESTOQUE_ATUAL_ALMOXARIFADO(material, almoxarifado, data): entries less issues up to the date.
CREATE OR REPLACE FUNCTION norva_mat.estoque_atual_almoxarifado(material numeric, almoxarifado numeric,
                                                                dia timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN material IS NULL OR almoxarifado IS NULL OR dia IS NULL THEN NULL ELSE
           (SELECT COALESCE(SUM(CASE m.tipo WHEN 'E' THEN m.quantidade ELSE -m.quantidade END), 0)
              FROM norva_mat.movimento_estoque m
             WHERE m.codigo_material = material AND m.codigo_almoxarifado = almoxarifado AND m.data <= dia) END $$;

-- SAIDAS(material, data_inicial, data_final, empresa): quantity issued from the first to the last day.
CREATE OR REPLACE FUNCTION norva_mat.saidas(material numeric, first_day timestamp, last_day timestamp,
                                            company numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN material IS NULL OR first_day IS NULL OR last_day IS NULL THEN NULL
                ELSE norva_mat.ora_issues(material, first_day, last_day, company) END $$;

-- CONSUMO_MEDIO_TRIMESTRE(material, data, empresa): monthly average of the issues of the three
-- whole months before the month of the date, to four places.
CREATE OR REPLACE FUNCTION norva_mat.pkg_solicitacao_compra__consumo_medio_trimestre(
    material numeric, dia timestamp, company numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN material IS NULL OR dia IS NULL THEN NULL ELSE
           round(norva_mat.ora_issues(material, date_trunc('month', dia) - interval '3 months',
                                      date_trunc('month', dia) - interval '1 day', company) / 3, 4) END $$;

-- QUANTIDADE_SOLICITACAO(material, almoxarifado, empresa, data, ano, numero): quantity of the
-- other requisitions still waiting to be bought, approved or awaiting approval, not taken up by
-- a purchase item, dated on or before the day of the date (no date: any day). With write-offs in
-- use a requisition written off by that day is done; without them, one whose process names an
-- existing purchase order is.
CREATE OR REPLACE FUNCTION norva_mat.pkg_solicitacao_compra__quantidade_solicitacao(
    material numeric, almoxarifado numeric, company numeric, dia timestamp, ano numeric, numero numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    day_after timestamp := COALESCE(date_trunc('day', dia) + interval '1 day', 'infinity'::timestamp);
    write_offs boolean := (SELECT c.utiliza_baixa_solicit_compra = 1 FROM norva.config_norva c LIMIT 1);
    total numeric;
BEGIN
    IF material IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT COALESCE(SUM(s.quantidade), 0) INTO total FROM norva_mat.solicitacao_compra s
     WHERE s.codigo_material = material AND s.data < day_after
       AND s.aprovado IN ('S', 'P') AND s.id_item_compra IS NULL
       AND (COALESCE(almoxarifado, 0) = 0 OR s.codigo_almoxarifado = almoxarifado)
       AND (COALESCE(company, 0) = 0 OR s.codigo_empresa = company)
       AND NOT (s.ano_solicitacao IS NOT DISTINCT FROM ano AND s.numero_solicitacao IS NOT DISTINCT FROM numero)
       AND CASE WHEN COALESCE(write_offs, false)
                THEN s.data_baixa IS NULL OR s.data_baixa >= day_after
                ELSE NOT EXISTS (SELECT 1 FROM norva_mat.ordem_compra o
                                  WHERE o.ano_ordem_compra = s.ano_processo
                                    AND o.numero_ordem_compra = s.numero_processo) END;
    RETURN total;
END $$;

-- VALOR_ULTIMA_COMPRA(material, data, empresa): unit price of the newest order item up to the date.
CREATE OR REPLACE FUNCTION norva_mat.pkg_solicitacao_compra__valor_ultima_compra(
    material numeric, dia timestamp, company numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT i.valor_unitario FROM norva_mat.item_compra i
      JOIN norva_mat.ordem_compra o ON o.ano_ordem_compra = i.ano_ordem_compra
                                   AND o.numero_ordem_compra = i.numero_ordem_compra
     WHERE i.codigo_material = material AND o.situacao <> 'C'
       AND (dia IS NULL OR o.data_emissao <= dia) AND (COALESCE(company, 0) = 0 OR o.codigo_empresa = company)
     ORDER BY o.data_emissao DESC, o.ano_ordem_compra DESC, o.numero_ordem_compra DESC
     LIMIT 1 $$;

-- PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(material, empresa): quantity ordered in open orders and
-- not yet received.
CREATE OR REPLACE FUNCTION norva_mat.pkg_ordem_compra__quantidade_pendente(material numeric, company numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN material IS NULL THEN NULL ELSE
           (SELECT COALESCE(SUM(greatest(i.quantidade - COALESCE(i.quantidade_recebida, 0), 0)), 0)
              FROM norva_mat.item_compra i
              JOIN norva_mat.ordem_compra o ON o.ano_ordem_compra = i.ano_ordem_compra
                                           AND o.numero_ordem_compra = i.numero_ordem_compra
             WHERE i.codigo_material = material AND o.situacao = 'A'
               AND (COALESCE(company, 0) = 0 OR o.codigo_empresa = company)) END $$;

-- NORVA_MAN.PKG_ORDEM_SERVICO.DESCRICAO(sequencial)
CREATE OR REPLACE FUNCTION norva_man.pkg_ordem_servico__descricao(seq numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT os.descricao_ordem_servico FROM norva_man.ordem_servico os WHERE os.sequencial_ordem_servico = seq $$;
